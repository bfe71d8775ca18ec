/*
 * Supplies random bytes from the kernel and creates a file that holds its whole contents or is
 * removed again. Both functions loop, because one system call may handle only part of the request,
 * and both report failure by throwing.
 */
#include "keygen/KeyGenerator.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "platform/FileError.h"
#include "platform/SystemError.h"

namespace tegami {

void SystemRandomBytes(std::span<unsigned char> bytes) {
  while (!bytes.empty()) {
    const ssize_t got = ::getrandom(bytes.data(), bytes.size(), 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("乱数が得られません（" + DescribeSystemError(errno) + "）");
    }
    bytes = bytes.subspan(static_cast<std::size_t>(got));
  }
}

void CreatePrivateFile(const std::filesystem::path& path, std::string_view contents) {
  constexpr const char* kCannotCreate = "作れません";
  // O_EXCL: never an existing file, and never through a symbolic link.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw MakeFileError(path, kCannotCreate, errno);
  int error = 0;
  // The umask may take bits away; the key must be exactly the owner's.
  if (::fchmod(fd, 0600) != 0) error = errno;
  // A short write is no error: after 3 of 10 bytes, the remaining 7 go to the next turn.
  while (error == 0 && !contents.empty()) {
    const ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno != EINTR) error = errno;
      continue;
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  // The descriptor is closed even after an earlier error, whose code is kept as the one reported.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(path.c_str());
    throw MakeFileError(path, kCannotCreate, error);
  }
}

}  // namespace tegami
