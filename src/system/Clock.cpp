/*
 * Gives the time from a replaceable source function if one is set, otherwise from the steady
 * clock.
 */
#include "system/Clock.h"

#include <chrono>
#include <utility>

namespace tegami {
namespace {

std::function<std::uint32_t()>& TimeSource() {
  static std::function<std::uint32_t()> source;
  return source;
}

}  // namespace

std::uint32_t TimeGetTime() {
  if (const auto& source = TimeSource()) return source();
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  // The cast keeps the count modulo 2^32: 4294967297 ms reads as 1.
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void SetTimeSourceForTesting(std::function<std::uint32_t()> source) { TimeSource() = std::move(source); }

}  // namespace tegami
