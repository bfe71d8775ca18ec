#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "system/FileErase.h"
#include "system/FileError.h"
#include "system/SystemError.h"

namespace tegami {
namespace {

constexpr const char* kCannotErase = "消去できません";
constexpr const char* kNotErased = "消去しませんでした";

FileIdentity IdentityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

[[noreturn]] void RefuseToErase(const std::filesystem::path& shown, int lookup_error) {
  throw MakeFileError(shown, kNotErased,
                      std::string(lookup_error == ENOENT ? "開いた後でなくなっています"
                                                         : "開いた後で別のファイルかフォルダーに置き換えられています"));
}

// The folder that holds `file`, open, so that looking at the name and
// removing it both happen in that very folder.
class Folder {
 public:
  Folder(const std::filesystem::path& file, const std::filesystem::path& shown) {
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) throw MakeFileError(shown, kCannotErase, errno);
  }
  ~Folder() { ::close(fd_); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // What the name is now, not following a link; 0 or the errno.
  int Look(const std::filesystem::path& name, struct stat& info) const {
    return ::fstatat(fd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  }
  // unlinkat without AT_REMOVEDIR never removes a folder.
  void Remove(const std::filesystem::path& name, const std::filesystem::path& shown) const {
    if (::unlinkat(fd_, name.c_str(), 0) != 0) throw MakeFileError(shown, kCannotErase, errno);
    // The erase outlasts a crash, as a save does.
    ::fsync(fd_);
  }

 private:
  int fd_ = -1;
};

void RemoveIfSame(const std::filesystem::path& file, const FileIdentity& read, const std::filesystem::path& shown) {
  const Folder folder(file, shown);
  struct stat info {};
  if (const int error = folder.Look(file.filename(), info); error != 0) RefuseToErase(shown, error);
  if (!S_ISREG(info.st_mode) || !(IdentityOf(info) == read)) RefuseToErase(shown, 0);
  folder.Remove(file.filename(), shown);
}

}  // namespace

void EraseFileByIdentity(const std::filesystem::path& path, const FileIdentity& read) {
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) {
    if (errno == ENOENT) RefuseToErase(path, ENOENT);
    throw MakeFileError(path, kCannotErase, errno);
  }
  if (!S_ISLNK(entry.st_mode)) {
    if (!S_ISREG(entry.st_mode) || path.filename().empty()) RefuseToErase(path, 0);
    RemoveIfSame(path, read, path);
    return;
  }

  // The message that was read is the link's target: erasing only the link
  // would leave the message where the sender did not mean it to stay.
  std::error_code error;
  const std::filesystem::path target = std::filesystem::canonical(path, error);
  if (error) RefuseToErase(path, ENOENT);
  RemoveIfSame(target, read, path);

  try {
    const Folder folder(path, path);
    struct stat link {};
    if (folder.Look(path.filename(), link) == 0 && S_ISLNK(link.st_mode)) folder.Remove(path.filename(), path);
  } catch (const FileError& error) {
    throw MakeFileError(path, kCannotErase,
                        DescribeSystemError(error.error_number()) + "。リンク先のファイルは消去しました");
  }
}

}  // namespace tegami
