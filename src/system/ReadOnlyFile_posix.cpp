#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system/FileError.h"
#include "system/ReadOnlyFile.h"

namespace tegami {
namespace {

constexpr const char* kCannotOpen = "開けません";
constexpr const char* kCannotRead = "読み込めません";
constexpr const char* kNotRegular = "通常のファイルではありません";

[[noreturn]] void RefuseKind(const std::filesystem::path& path, mode_t mode) {
  if (S_ISDIR(mode)) throw MakeFileError(path, kCannotOpen, EISDIR);
  throw MakeFileError(path, kCannotOpen, std::string(kNotRegular));
}

[[noreturn]] void FailToOpen(const std::filesystem::path& path, int error) {
  struct stat entry {};
  if (error == ENOENT && ::lstat(path.c_str(), &entry) != 0) {
    const FileError missing = MakeFileError(path, kCannotOpen, ENOENT);
    throw FileMissing(missing.what(), path, ENOENT);
  }
  // Something is there, yet the name leads nowhere: a symbolic link whose
  // target is gone (kept on a drive that is not mounted, say).
  if (error == ENOENT) {
    const FileError broken = MakeFileError(path, kCannotOpen, std::string("リンク先のファイルが見つかりません"));
    throw LinkTargetMissing(broken.what(), path, ENOENT);
  }
  throw MakeFileError(path, kCannotOpen, error);
}

}  // namespace

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& path) : path_(path), handle_(-1) {
  // Looking first keeps the program from opening a device at all (opening
  // some has effects of its own); the open descriptor is checked again below,
  // since the name may lead elsewhere by then.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) FailToOpen(path, errno);
  if (!S_ISREG(info.st_mode)) RefuseKind(path, info.st_mode);

  // O_NONBLOCK: should a FIFO have taken the file's place, opening it must not
  // wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) FailToOpen(path, errno);
  handle_ = fd;
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    throw MakeFileError(path, kCannotOpen, error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    RefuseKind(path, info.st_mode);
  }
  size_ = static_cast<std::uint64_t>(info.st_size);
  identity_ = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

ReadOnlyFile::~ReadOnlyFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : path_(std::move(other.path_)), handle_(other.handle_), size_(other.size_), identity_(other.identity_) {
  other.handle_ = -1;
}

std::size_t ReadOnlyFile::Read(char* buffer, std::size_t count) {
  std::size_t total = 0;
  while (total < count) {
    const ssize_t got = ::read(static_cast<int>(handle_), buffer + total, count - total);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw MakeFileError(path_, kCannotRead, errno);
    }
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}

}  // namespace tegami
