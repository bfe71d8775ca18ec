#include "viewer/WaitMilliseconds.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

#include "system/Clock.h"
#include "platform/ProgramEnd.h"

namespace tegami {
namespace {

constexpr std::int64_t kShortestMaxLag = 100;

}  // namespace

// The event loop a wait sleeps in and the timer that wakes it: a pacer keeps
// them for all its steps, so that a frame does not make and register them
// anew.
struct EventWait {
  EventWait() {
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.setSingleShot(true);
  }
  QEventLoop loop;
  QTimer deadline;
};

namespace {

// Processes the pending events until `remaining()` answers 0 milliseconds or
// the program is ending, sleeping in the event loop until the next event or
// the end of the time that remains; when no time remains at the start, the
// pending events are processed once. A coarse timer may fire 5% early or
// late; the clock, not the timer, decides when the wait is over, and the
// timer only wakes the loop.
template <typename Remaining>
void ProcessEventsUntil(EventWait& wait, Remaining remaining) {
  for (bool first = true;; first = false) {
    const bool ending = IsProgramEnding();
    const std::int64_t left = ending ? 0 : remaining();
    if (left <= 0) {
      if (first && !ending) wait.loop.processEvents(QEventLoop::AllEvents);
      // A wait that another event ended leaves no timer to wake the next.
      if (wait.deadline.isActive()) wait.deadline.stop();
      return;
    }
    // A timer still running already wakes the loop at the deadline when
    // another event woke it, unless the clock has since come nearer to the
    // deadline than the timer (a clock set from outside). One that has fired
    // with time still left on the clock (the clock counts whole
    // milliseconds, the timer finer) is started again for the next whole
    // millisecond.
    if (!wait.deadline.isActive()) {
      wait.deadline.start(static_cast<int>(std::min<std::int64_t>(first ? left : left + 1, INT32_MAX)));
    } else if (wait.deadline.remainingTime() > left) {
      wait.deadline.start(static_cast<int>(std::min<std::int64_t>(left, INT32_MAX)));
    }
    wait.loop.processEvents(QEventLoop::WaitForMoreEvents);
  }
}

}  // namespace

void WaitMilliseconds(const std::int32_t& ms) {
  const std::int32_t delay = ms;
  if (IsProgramEnding()) return;
  const std::uint32_t start = TimeGetTime();
  EventWait wait;
  ProcessEventsUntil(wait, [&]() -> std::int64_t {
    if (delay <= 0) return 0;
    const std::uint32_t elapsed = TimeGetTime() - start;
    return elapsed >= static_cast<std::uint32_t>(delay) ? 0 : static_cast<std::uint32_t>(delay) - elapsed;
  });
}

StepPacer::StepPacer(std::int32_t delay)
    : delay_(delay), last_reading_(TimeGetTime()), wait_(std::make_unique<EventWait>()) {}

StepPacer::~StepPacer() = default;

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
    ProcessEventsUntil(*wait_, [] { return std::int64_t{0}; });
    return;
  }
  deadline_ += delay_;
  const std::int64_t lag = Elapsed() - deadline_;
  if (lag > MaxLag()) deadline_ = elapsed_;
  ProcessEventsUntil(*wait_, [this] { return deadline_ - Elapsed(); });
}

}  // namespace tegami
