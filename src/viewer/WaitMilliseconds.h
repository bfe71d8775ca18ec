#pragma once

#include <cstdint>

namespace tegami {

// Waits until `ms` milliseconds have passed on TimeGetTime() while the window
// events keep being processed, so the program stays usable. `ms` is read once.
// Pending events are processed at least once, also for 0 or a negative `ms`,
// which then return at once. The time passed is the difference of two 32-bit
// clock readings, so a wait across the clock's wrap-around ends on time. The
// wait sleeps in the event loop until the next event or the deadline, and
// returns at once when the program is ending.
void WaitMilliseconds(const std::int32_t& ms);

}  // namespace tegami
