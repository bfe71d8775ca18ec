/*
 * Saves by writing a temporary sibling file and renaming it over the target. The whole-text
 * overload feeds the piecewise one, which settles the mode, writes the pieces through WriteAll,
 * then sets the mode, flushes, closes and renames. The first errno stops the steps after it,
 * except the close, and ends in a FileError that names the target rather than the temporary file.
 */
#include "platform/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/FileError.h"
#include "platform/SystemError.h"

namespace tegami {

FileError MakeFileError(const std::filesystem::path& path, const std::string& action, int error_number) {
  std::string message = "「" + path.string() + "」を" + action;
  if (error_number != 0) message += "（" + DescribeSystemError(error_number) + "）";
  return FileError(message, path, error_number);
}

namespace {

constexpr const char* kCannotSave = "保存できません";

mode_t ModeForNewFile() {
  // umask can only be read by setting it; nothing else in the program
  // creates files concurrently, so setting it back at once is safe.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Writes all of `contents` to `fd`, returning 0 or the errno of the failure.
int WriteAll(int fd, std::string_view contents) {
  // write() may take fewer bytes than asked, so each round drops what was taken and offers the
  // rest.
  while (!contents.empty()) {
    const ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

void FlushFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // The rename has happened; a folder we cannot open is not a failure of the save.
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view contents) {
  // The first call hands over everything and the second the empty piece that ends the loop; empty
  // contents end it at once and leave an empty file.
  bool given = false;
  ReplaceFileAtomically(target, [&] {
    const std::string_view piece = given ? std::string_view() : contents;
    given = true;
    return piece;
  });
}

void ReplaceFileAtomically(const std::filesystem::path& target,
                           const std::function<std::string_view()>& next_piece) {
  std::filesystem::path folder = target.parent_path();
  // A bare name such as "a.txt" has no parent path.
  if (folder.empty()) folder = ".";
  if (target.filename().empty()) throw MakeFileError(target, kCannotSave, EISDIR);

  mode_t mode = ModeForNewFile();
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) throw MakeFileError(target, kCannotSave, EISDIR);
    mode = existing.st_mode & 07777;
  }

  // mkostemp overwrites the X's in place, so this string then holds the real name for the rename
  // and unlink.
  std::string temporary = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) throw MakeFileError(target, kCannotSave, errno);

  int error = 0;
  try {
    for (std::string_view piece = next_piece(); !piece.empty(); piece = next_piece()) {
      if ((error = WriteAll(fd, piece)) != 0) break;
    }
  } catch (...) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  // mkostemp creates the file as 0600, and fchmod ignores the umask, hence the mask taken off
  // beforehand: 022 gives 0644.
  if (error == 0 && ::fchmod(fd, mode) != 0) error = errno;
  // Flushed before the rename, or a crash could leave the target's name on incomplete data.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    throw MakeFileError(target, kCannotSave, error);
  }
  FlushFolder(folder);
}

}  // namespace tegami
