// The wait: events processed at least once, the end measured on the 32-bit
// clock across its wrap-around, and an ending program.
#include <gtest/gtest.h>

#include <QTimer>

#include "platform/ProgramEnd.h"
#include "support/FakeClock.h"
#include "viewer/WaitMilliseconds.h"

namespace tegami::testing {
namespace {

// A zero-interval timer fires once each time the wait processes events.
class Ticker {
 public:
  explicit Ticker(std::function<void()> each) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this, each = std::move(each)] {
      ++ticks;
      each();
    });
    timer_.start();
  }
  int ticks = 0;

 private:
  QTimer timer_;
};

// The ending is cleared once the test's timers are gone, so that none of them
// can end the program again for the next test.
class WaitMillisecondsTest : public ::testing::Test {
 protected:
  ~WaitMillisecondsTest() override {
    if (IsProgramEnding()) ResetProgramEndingForTesting();
  }
};

TEST_F(WaitMillisecondsTest, EndsOnTheClockAcrossItsWrapAround) {
  FakeClock clock(0xFFFFFFFFu - 250u);
  // A wait that misreads the wrap would never end: past twice the ticks it
  // needs, the program ends, so that the test fails at once instead of
  // spinning until its timeout.
  int advances = 0;
  Ticker ticker([&] {
    clock.Advance(100);
    if (++advances >= 30) EndProgram();
  });
  const std::uint32_t start = clock.Now();
  const std::int32_t ms = 1500;

  WaitMilliseconds(ms);

  EXPECT_FALSE(IsProgramEnding()) << "the wait did not end on the clock";
  EXPECT_LT(clock.Now(), start);  // the clock wrapped meanwhile
  EXPECT_EQ(static_cast<std::uint32_t>(clock.Now() - start), 1500u);
  EXPECT_EQ(ticker.ticks, 15);
}

TEST_F(WaitMillisecondsTest, ZeroOrNegativeProcessesPendingEventsOnce) {
  FakeClock clock;
  for (const std::int32_t ms : {0, -1, -100000}) {
    Ticker ticker([] {});
    WaitMilliseconds(ms);
    EXPECT_EQ(ticker.ticks, 1) << ms;
  }
}

TEST_F(WaitMillisecondsTest, ReturnsAtOnceWhenTheProgramEnds) {
  FakeClock clock;  // never moves: only the end can stop the wait
  Ticker ticker([] { EndProgram(); });

  WaitMilliseconds(1000000);

  EXPECT_EQ(ticker.ticks, 1);
  EXPECT_TRUE(IsProgramEnding());
}

}  // namespace
}  // namespace tegami::testing
