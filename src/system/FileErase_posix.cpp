#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include "system/FileErase.h"
#include "system/FileError.h"
#include "system/FileReplace_posix.h"
#include "system/SystemError.h"

namespace tegami {
namespace {

constexpr const char* kCannotErase = "消去できません";
constexpr const char* kNotErased = "消去しませんでした";
constexpr const char* kReplaced = "開いた後で別のファイルかフォルダーに置き換えられています";

FileIdentity IdentityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

[[noreturn]] void RefuseToErase(const std::filesystem::path& shown, int lookup_error) {
  throw MakeFileError(shown, kNotErased, std::string(lookup_error == ENOENT ? "開いた後でなくなっています" : kReplaced));
}

// The name an entry is taken away under while it is checked: hidden, short,
// and chosen at random so that no other program has a reason to touch it.
std::string PrivateName() { return ".tegami-erase-" + posix::RandomHexDigits(); }

// Renames `from` to `to` in `folder` without replacing anything at `to`;
// 0 or the errno (EEXIST when `to` is taken). Where the file system cannot
// rename that way, a new hard link and the removal of the old name do the
// same for a file; where it has no hard links either (FAT through FUSE), a
// plain rename once `to` was seen free.
int RenameWithoutReplacing(int folder, const char* from, const char* to) {
  if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return 0;
  if (!posix::MeansNoRenameWithoutReplacing(errno)) return errno;
  if (::linkat(folder, from, folder, to, 0) == 0) {
    ::unlinkat(folder, from, 0);
    return 0;
  }
  if (!posix::MeansNoHardLinks(errno)) return errno;
  return posix::RenameOnceSeenFree(folder, from, to);
}

// The folder that holds `file`, open, so that every step of the erase happens
// in that very folder, whatever becomes of the path to it.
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

  // Takes whatever `name` holds away from it under a private name, and looks
  // at what was taken there: `belongs` says whether it may be removed. If so
  // it is removed and its link count before the removal returned (more than 1:
  // it lives on under another name); otherwise it goes back under `name`
  // without replacing anything there, and 0 is returned. Empty when `name`
  // holds nothing.
  std::optional<nlink_t> TakeAndRemove(const std::filesystem::path& name, const std::function<bool(const struct stat&)>& belongs,
                        const std::filesystem::path& shown) const {
    std::string hidden;
    for (int attempt = 0;; ++attempt) {
      hidden = PrivateName();
      const int error = RenameWithoutReplacing(fd_, name.c_str(), hidden.c_str());
      if (error == 0) break;
      if (error == ENOENT) return std::nullopt;
      if (error != EEXIST || attempt == 100) throw MakeFileError(shown, kCannotErase, error);
    }
    // Nothing but this program knows the private name: what is there now is
    // what was taken.
    struct stat taken {};
    if (::fstatat(fd_, hidden.c_str(), &taken, AT_SYMLINK_NOFOLLOW) != 0) {
      const int error = errno;
      PutBack(hidden, name, shown);
      throw MakeFileError(shown, kCannotErase, error);
    }
    if (!belongs(taken)) {
      PutBack(hidden, name, shown);
      return 0;
    }
    if (::unlinkat(fd_, hidden.c_str(), 0) != 0) {
      const int error = errno;
      PutBack(hidden, name, shown);
      throw MakeFileError(shown, kCannotErase, error);
    }
    // The erase outlasts a crash, as a save does.
    ::fsync(fd_);
    return taken.st_nlink;
  }

 private:
  // Gives what was taken its name back. Should the name have been taken
  // meanwhile, what was taken stays under the private name, and the message
  // says where.
  void PutBack(const std::string& hidden, const std::filesystem::path& name, const std::filesystem::path& shown) const {
    const int error = RenameWithoutReplacing(fd_, hidden.c_str(), name.c_str());
    if (error == 0) return;
    throw MakeFileError(shown, kNotErased,
                        std::string(kReplaced) + "。その間に置かれたものは同じフォルダーの「" + hidden +
                            "」にあります（" + DescribeSystemError(error) + "）");
  }

  int fd_ = -1;
};

ErasedFile RemoveIfSame(const std::filesystem::path& file, const FileIdentity& read,
                        const std::filesystem::path& shown) {
  const Folder folder(file, shown);
  const std::optional<nlink_t> links = folder.TakeAndRemove(
      file.filename(), [&](const struct stat& taken) { return S_ISREG(taken.st_mode) && IdentityOf(taken) == read; },
      shown);
  if (!links) RefuseToErase(shown, ENOENT);
  if (*links == 0) RefuseToErase(shown, 0);
  return *links > 1 ? ErasedFile::kStillUnderAnotherName : ErasedFile::kGone;
}

}  // namespace

ErasedFile EraseFileByIdentity(const std::filesystem::path& path, const FileIdentity& read) {
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) {
    if (errno == ENOENT) RefuseToErase(path, ENOENT);
    throw MakeFileError(path, kCannotErase, errno);
  }
  if (!S_ISLNK(entry.st_mode)) {
    if (!S_ISREG(entry.st_mode) || path.filename().empty()) RefuseToErase(path, 0);
    return RemoveIfSame(path, read, path);
  }

  // The message that was read is the link's target: erasing only the link
  // would leave the message where the sender did not mean it to stay. The
  // system resolves the links and every ".." among them.
  std::error_code error;
  const std::filesystem::path target = std::filesystem::canonical(path, error);
  if (error) RefuseToErase(path, ENOENT);
  const ErasedFile erased = RemoveIfSame(target, read, path);

  // The very link that was looked at goes, not what its name holds by now;
  // a link that is gone or was replaced meanwhile is left to whoever did it.
  const FileIdentity link = IdentityOf(entry);
  try {
    const Folder folder(path, path);
    (void)folder.TakeAndRemove(
        path.filename(), [&](const struct stat& taken) { return S_ISLNK(taken.st_mode) && IdentityOf(taken) == link; },
        path);
  } catch (const FileError& error) {
    if (error.error_number() == 0) throw;
    throw MakeFileError(path, kCannotErase,
                        DescribeSystemError(error.error_number()) + "。リンク先のファイルは消去しました");
  }
  return erased;
}

}  // namespace tegami
