/*
 * Fills the span in pieces of at most 1 GiB, because BCryptGenRandom takes its length as a 32-bit
 * ULONG.
 */
#include "system/SystemRandom.h"

#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>

namespace tegami {

void SystemRandomBytes(std::span<unsigned char> bytes) {
  while (!bytes.empty()) {
    const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), 1u << 30));
    const NTSTATUS status = ::BCryptGenRandom(nullptr, bytes.data(), chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    // Failure codes have the top bit set and so are negative; the unsigned cast prints one as
    // c0000008, without a minus sign.
    if (status < 0) {
      char code[16];
      const auto end = std::to_chars(code, code + sizeof code, static_cast<unsigned long>(status), 16).ptr;
      throw std::runtime_error("乱数が得られません（BCryptGenRandom 0x" + std::string(code, end) + "）");
    }
    bytes = bytes.subspan(chunk);
  }
}

}  // namespace tegami
