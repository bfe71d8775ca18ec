#pragma once

// SHA-256 (FIPS 180-4), for the fingerprint of a key. Plain C++, no library:
// the program has no other use for a digest.

#include <array>
#include <cstdint>
#include <string_view>

namespace tegami {

using Sha256Digest = std::array<std::uint8_t, 32>;

// The SHA-256 digest of `bytes`.
Sha256Digest Sha256(std::string_view bytes);

}  // namespace tegami
