#pragma once

#include <span>

namespace tegami {

// Fills `bytes` from the system's cryptographically secure random number
// generator (getrandom on Linux, BCryptGenRandom on Windows). Throws std::runtime_error when the system
// gives none.
void SystemRandomBytes(std::span<unsigned char> bytes);

}  // namespace tegami
