#pragma once

#include <cstdint>
#include <functional>

namespace tegami {

// Milliseconds of a steady clock as an unsigned 32-bit count that wraps
// around; compare two readings only by their difference, uint32_t(now - start).
std::uint32_t TimeGetTime();

// Makes TimeGetTime() answer from `source`; an empty function restores the
// steady clock.
void SetTimeSourceForTesting(std::function<std::uint32_t()> source);

}  // namespace tegami
