#pragma once

#include <cstdint>
#include <memory>

namespace tegami {

// Waits until `ms` milliseconds have passed on TimeGetTime() while the window
// events keep being processed, so the program stays usable. `ms` is read once.
// Pending events are processed at least once, also for 0 or a negative `ms`,
// which then return at once. The time passed is the difference of two 32-bit
// clock readings, so a wait across the clock's wrap-around ends on time. The
// wait sleeps in the event loop until the next event or the deadline, and
// returns at once when the program is ending.
void WaitMilliseconds(const std::int32_t& ms);

// Paces the steps of an effect on TimeGetTime(): the k-th Wait() lasts until
// k x delay milliseconds after the pacer was made, so the time a step's own
// work takes is part of its delay and does not add up over the steps, and a
// step that comes late is followed by the next one at its usual deadline.
// Made just before the first step. Each Wait() processes the pending events
// at least once and returns at once for a delay of 0 or below, when its
// deadline has passed, or when the program is ending. A wait that starts more
// than MaxLag() behind its deadline (the program was held up by a modal box
// or a suspended machine) starts the schedule anew from there, so the steps
// do not then rush to catch up. The clock's wrap-around does not disturb the
// schedule.
struct EventWait;

class StepPacer {
 public:
  explicit StepPacer(std::int32_t delay);
  ~StepPacer();
  StepPacer(const StepPacer&) = delete;
  StepPacer& operator=(const StepPacer&) = delete;

  void Wait();

  // How far behind its deadline a step may start and keep the schedule:
  // one delay, or 100 ms for delays below that.
  std::int64_t MaxLag() const;

 private:
  // Milliseconds since the schedule began, kept in 64 bits from the
  // differences of successive 32-bit readings.
  std::int64_t Elapsed();

  std::int32_t delay_;
  std::uint32_t last_reading_;
  std::int64_t elapsed_ = 0;
  std::int64_t deadline_ = 0;
  std::unique_ptr<EventWait> wait_;
};

}  // namespace tegami
