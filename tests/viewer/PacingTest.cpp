// The effects' pacing on the fake clock: each step ends at its own deadline,
// a late step does not shift the rest, and a long hold-up starts the
// schedule anew.
#include <gtest/gtest.h>

#include <QTimer>
#include <climits>
#include <vector>

#include "ViewerFixture.h"
#include "platform/ProgramEnd.h"
#include "support/FakeClock.h"
#include "viewer/WaitMilliseconds.h"

namespace tegami::testing {
namespace {

// Each event processing moves the fake clock on by one millisecond.
class ClockTicker {
 public:
  explicit ClockTicker(FakeClock& clock) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this, &clock] {
      ++ticks;
      clock.Advance(1);
    });
    timer_.start();
  }
  int ticks = 0;

 private:
  QTimer timer_;
};

TEST(StepPacer, EachStepEndsAtItsOwnDeadline) {
  // `work` is the time each step takes before its wait; the pacer keeps
  // start + k x 50 across the clock's wrap-around as long as a step is no
  // more than 100 ms late; 1000 ms late, the schedule starts anew there.
  const struct Case {
    const char* name;
    std::vector<std::uint32_t> work;
    std::vector<std::uint32_t> ends;  // when each wait returns, from the start
  } cases[] = {
      {"steps that take no time", {0, 0, 0, 0}, {50, 100, 150, 200}},
      {"steps that take some time", {7, 20, 49, 3}, {50, 100, 150, 200}},
      {"a late step", {0, 0, 70, 0, 0}, {50, 100, 171, 200, 250}},
      {"a step 100 ms late", {0, 150, 0, 0, 0}, {50, 201, 202, 203, 250}},
      {"a long hold-up", {0, 1050, 0, 0}, {50, 1101, 1150, 1200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClock clock(FakeClock::kJustBelowWrap + 900);
    const std::uint32_t start = clock.Now();
    StepPacer pacer(50);
    ClockTicker ticker(clock);
    std::vector<std::uint32_t> ends;
    for (const std::uint32_t work : c.work) {
      clock.Advance(work);
      const int ticks_before = ticker.ticks;
      pacer.Wait();
      EXPECT_GE(ticker.ticks, ticks_before + 1) << "events were processed";
      ends.push_back(clock.Now() - start);
    }
    EXPECT_EQ(ends, c.ends);
    EXPECT_LT(clock.Now(), start);  // the clock wrapped meanwhile
  }
}

TEST(StepPacer, ZeroOrNegativeDelaysProcessEventsOnce) {
  for (const std::int32_t delay : {0, -1, -100000}) {
    FakeClock clock;
    StepPacer pacer(delay);
    ClockTicker ticker(clock);
    pacer.Wait();
    pacer.Wait();
    EXPECT_EQ(ticker.ticks, 2) << delay;
  }
}

TEST(StepPacer, ReturnsAtOnceWhenTheProgramEnds) {
  FakeClock clock;  // never moves: only the end can stop the wait
  StepPacer pacer(1000000);
  QTimer end;
  end.setInterval(0);
  QObject::connect(&end, &QTimer::timeout, [] { EndProgram(); });
  end.start();

  pacer.Wait();

  EXPECT_TRUE(IsProgramEnding());
  end.stop();  // or it would end the program again during the reset
  ResetProgramEndingForTesting();
}

// In the viewer: each event processing of a wait moves the fake clock on by
// 7 ms, and the k-th step of a 50 ms playback starts at the first such
// reading at or after k x 50 ms, not k x 56 ms as a wait counted from the end
// of the step before would give.
TEST_F(ViewerTest, EffectsStepOnTheirOwnDeadlines) {
  WriteFileBytes(SettingsPath(), " 50 \r\n 50 \r\n");
  const struct Case {
    const char* name;
    Message message;
  } cases[] = {
      {"typewriter", Message(u"ab\r\ncdefgh").Mode(1)},
      {"staff roll", Message(u"一行").Mode(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = WriteMessage(c.message);
    std::vector<std::uint32_t> step_starts;  // the clock when each step is first seen
    std::int32_t last_counter = INT32_MIN;
    Open(
        path,
        [&](int) {
          if (viewer.StepCounter() == last_counter) return;
          last_counter = viewer.StepCounter();
          step_starts.push_back(clock.Now());
        },
        7);
    ASSERT_GT(step_starts.size(), 5u);
    for (std::size_t k = 0; k < step_starts.size(); ++k) {
      const std::uint32_t deadline = 50 * static_cast<std::uint32_t>(k);
      EXPECT_EQ(step_starts[k] - step_starts[0], (deadline + 6) / 7 * 7) << "step " << k;
    }
    EXPECT_TRUE(viewer.UnloadForm());
  }
}

}  // namespace
}  // namespace tegami::testing
