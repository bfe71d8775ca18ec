#include "viewer/WaitMilliseconds.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

#include "system/Clock.h"
#include "platform/ProgramEnd.h"

namespace tegami {
namespace {

constexpr std::int64_t kShortestMaxLag = 100;

// Processes the pending events until `remaining()` answers 0 milliseconds or
// the program is ending, sleeping in the event loop until the next event or
// the end of the time that remains; when no time remains at the start, the
// pending events are processed once. A coarse timer may fire 5% early or
// late; the clock, not the timer, decides when the wait is over, and the
// timer only wakes the loop.
template <typename Remaining>
void ProcessEventsUntil(Remaining remaining) {
  QEventLoop loop;
  QTimer deadline;
  deadline.setTimerType(Qt::PreciseTimer);
  deadline.setSingleShot(true);
  for (bool first = true;; first = false) {
    if (IsProgramEnding()) return;
    const std::int64_t left = remaining();
    if (left <= 0) {
      if (first) loop.processEvents(QEventLoop::AllEvents);
      return;
    }
    deadline.start(static_cast<int>(std::min<std::int64_t>(left, INT32_MAX)));
    loop.processEvents(QEventLoop::WaitForMoreEvents);
  }
}

}  // namespace

void WaitMilliseconds(const std::int32_t& ms) {
  const std::int32_t delay = ms;
  if (IsProgramEnding()) return;
  const std::uint32_t start = TimeGetTime();
  ProcessEventsUntil([&]() -> std::int64_t {
    if (delay <= 0) return 0;
    const std::uint32_t elapsed = TimeGetTime() - start;
    return elapsed >= static_cast<std::uint32_t>(delay) ? 0 : static_cast<std::uint32_t>(delay) - elapsed;
  });
}

StepPacer::StepPacer(std::int32_t delay) : delay_(delay), last_reading_(TimeGetTime()) {}

std::int64_t StepPacer::MaxLag() const { return std::max<std::int64_t>(delay_, kShortestMaxLag); }

std::int64_t StepPacer::Elapsed() {
  const std::uint32_t reading = TimeGetTime();
  elapsed_ += static_cast<std::uint32_t>(reading - last_reading_);
  last_reading_ = reading;
  return elapsed_;
}

void StepPacer::Wait() {
  if (IsProgramEnding()) return;
  if (delay_ <= 0) {
    ProcessEventsUntil([] { return std::int64_t{0}; });
    return;
  }
  deadline_ += delay_;
  const std::int64_t lag = Elapsed() - deadline_;
  if (lag > MaxLag()) deadline_ = elapsed_;
  ProcessEventsUntil([this] { return deadline_ - Elapsed(); });
}

}  // namespace tegami
