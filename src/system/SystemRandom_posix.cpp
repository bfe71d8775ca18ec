/*
 * Fills the span by repeated getrandom calls, since one call may give fewer bytes than asked for.
 */
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "system/SystemError.h"
#include "system/SystemRandom.h"

namespace tegami {

void SystemRandomBytes(std::span<unsigned char> bytes) {
  while (!bytes.empty()) {
    const ssize_t got = ::getrandom(bytes.data(), bytes.size(), 0);
    if (got < 0) {
      // A signal came before any byte did; asking again loses nothing.
      if (errno == EINTR) continue;
      throw std::runtime_error("乱数が得られません（" + DescribeSystemError(errno) + "）");
    }
    bytes = bytes.subspan(static_cast<std::size_t>(got));
  }
}

}  // namespace tegami
