#pragma once

#include <cstdint>

#include "system/Clock.h"

namespace tegami::testing {

// A settable 32-bit millisecond clock that TimeGetTime() reads while the
// object lives. It starts just below the wrap by default, so that every test
// of a wait also crosses it. With an automatic step each reading advances the
// clock, so a loop that polls the clock moves on without real time passing.
class FakeClock {
 public:
  static constexpr std::uint32_t kJustBelowWrap = 0xFFFFFFFFu - 1000u;

  explicit FakeClock(std::uint32_t start = kJustBelowWrap) : now_(start) {
    SetTimeSourceForTesting([this] {
      const std::uint32_t reading = now_;
      now_ += step_;
      ++readings_;
      return reading;
    });
  }
  ~FakeClock() { SetTimeSourceForTesting({}); }
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  std::uint32_t Now() const { return now_; }
  void Set(std::uint32_t now) { now_ = now; }
  void Advance(std::uint32_t milliseconds) { now_ += milliseconds; }
  // Each later reading advances the clock by `milliseconds` after it is taken.
  void SetAutomaticStep(std::uint32_t milliseconds) { step_ = milliseconds; }
  int Readings() const { return readings_; }

 private:
  std::uint32_t now_;
  std::uint32_t step_ = 0;
  int readings_ = 0;
};

}  // namespace tegami::testing
