#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "system/FileError.h"
#include "system/FileReplace.h"
#include "system/FileReplace_posix.h"

namespace tegami {
namespace posix {
namespace {

constexpr const char* kCannotSave = "保存できません";
// As the kernel's own limit on following links.
constexpr int kMaxLinks = 40;

// Temporary names. A save of NAME writes to the folder's one temporary name
// for NAME, ".tegami-HASH.tmp" (HASH: 16 hex digits of NAME), and holds a lock
// on that file for as long as the file has the name; the lock goes with the
// process. A later save of NAME therefore finds a killed save's file in one
// look-up and knows it for one by its free lock, without listing the folder.
// Where a running save holds the name, a save uses a name of its own,
// ".tegami-PID-RANDOM.tmp". Both stay under 40 bytes whatever the length of
// NAME.
constexpr std::string_view kTemporaryPrefix = ".tegami-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kRandomDigits = 16;

using PieceSource = std::function<std::string_view()>;

// The source of a single piece: `contents`, then the end.
PieceSource OnePiece(std::string_view contents) {
  return [contents, given = false]() mutable {
    const std::string_view piece = given ? std::string_view() : contents;
    given = true;
    return piece;
  };
}

// The source of the bytes already in the file `fd`, from its start.
PieceSource ContentsOf(int fd, const std::filesystem::path& target) {
  return [fd, target, buffer = std::string(std::size_t{1} << 16, '\0'), offset = off_t{0}]() mutable {
    for (;;) {
      const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), offset);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw MakeFileError(target, kCannotSave, errno);
      offset += got;
      return std::string_view(buffer.data(), static_cast<std::size_t>(got));
    }
  };
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&&) = delete;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// What a replaced file keeps: its permission bits, its owner and its group
// (kAnyOwner, kAnyGroup: whatever the new file got).
constexpr uid_t kAnyOwner = static_cast<uid_t>(-1);
constexpr gid_t kAnyGroup = static_cast<gid_t>(-1);
struct Kept {
  mode_t mode;
  uid_t owner = kAnyOwner;
  gid_t group = kAnyGroup;
};

std::string HexDigits(std::uint64_t value) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string digits;
  for (std::size_t i = 0; i < kRandomDigits; ++i, value >>= 4) digits += kHex[value & 0xF];
  return digits;
}

std::string OwnTemporaryName() {
  return std::string(kTemporaryPrefix) + std::to_string(::getpid()) + '-' + RandomHexDigits() +
         std::string(kTemporarySuffix);
}

// Takes the lock that marks a file as a running save's; false when another
// save holds it or the file system has no locks.
bool LockForSave(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes the file at the shared temporary name `name` when the save that
// made it is gone: a regular file whose lock no one holds. Only a save
// holding the lock of that very file removes it, so two saves never take
// each other's file. Failures are ignored: this is tidying, not the save.
void RemoveKilledSavesFile(int folder, const std::string& name) {
  struct stat seen {};
  if (::fstatat(folder, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode)) return;
  const Descriptor file(::openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat opened {};
  if (file.get() < 0 || ::fstat(file.get(), &opened) != 0 || !SameFile(seen, opened)) return;
  if (!LockForSave(file.get())) return;
  struct stat now {};
  if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, opened)) {
    ::unlinkat(folder, name.c_str(), 0);
  }
}

// Writes all of `contents` to `fd`, returning 0 or the errno of the failure.
int WriteAll(int fd, std::string_view contents) {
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

// A file system without owners or modes (FAT, exFAT, some network shares)
// refuses to set them; so does the system where the saver may not.
bool IsRefusal(int error) {
  return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

// Gives the new file `fd` the owner, group and mode of the file it replaces,
// as far as the system lets the saver: 0 or the errno. The owner and group
// come first, so that the file never allows a group more than the old one
// did; where the group cannot be kept, the group the file got has only the
// rights that everyone had.
int Keep(int fd, const Kept& kept) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return errno;
  const bool owner_differs = kept.owner != kAnyOwner && now.st_uid != kept.owner;
  const bool group_differs = kept.group != kAnyGroup && now.st_gid != kept.group;
  if (owner_differs || group_differs) {
    if (::fchown(fd, kept.owner, kept.group) != 0) {
      if (!IsRefusal(errno)) return errno;
      if (group_differs && ::fchown(fd, kAnyOwner, kept.group) != 0 && !IsRefusal(errno)) return errno;
    }
    if (::fstat(fd, &now) != 0) return errno;
  }
  mode_t mode = kept.mode;
  if (kept.group != kAnyGroup && now.st_gid != kept.group) mode = (mode & ~mode_t{070}) | ((mode & 07) << 3);
  if ((now.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0 && !IsRefusal(errno)) return errno;
  return 0;
}

// Gives a new file what it keeps, fills it with the pieces of `next_piece`
// and flushes it to the disk; 0 or the errno. What `next_piece` throws is
// thrown on.
int Fill(int fd, const PieceSource& next_piece, const std::optional<Kept>& kept) {
  if (kept) {
    if (const int error = Keep(fd, *kept); error != 0) return error;
  }
  for (std::string_view piece = next_piece(); !piece.empty(); piece = next_piece()) {
    if (const int error = WriteAll(fd, piece); error != 0) return error;
  }
  if (::fsync(fd) != 0) return errno;
  return 0;
}

// The mode a new file is created with: never more than it is to have. A
// replacing file starts with its owner's bits alone, until its group is
// settled (Keep); a file of its own gets 0666, from which the kernel takes
// the umask (or the folder's default ACL) away, as for any new file.
mode_t CreationMode(const std::optional<Kept>& kept) { return kept ? (kept->mode & 0700) : 0666; }

// The file that saving over `target` replaces: `target` itself, or the final
// target of the symbolic links at `target`.
std::filesystem::path FinalTarget(const std::filesystem::path& target) {
  std::filesystem::path current = target;
  for (int followed = 0; followed <= kMaxLinks; ++followed) {
    struct stat entry {};
    // Whatever stops the lookup (a missing folder, say) is reported when the
    // folder is opened.
    if (::lstat(current.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return current;
    std::error_code error;
    const std::filesystem::path next = std::filesystem::read_symlink(current, error);
    if (error) throw MakeFileError(target, kCannotSave, error.value());
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  throw MakeFileError(target, kCannotSave, ELOOP);
}

// A new file without a name (O_TMPFILE) in the folder, or -1 where the system
// or the file system has none; throws on other failures.
int OpenUnnamed(int folder, mode_t mode, const std::filesystem::path& target, const char* action) {
  const int fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) throw MakeFileError(target, action, errno);
  return fd;
}

// Gives the unnamed file `fd` the name `name` in `folder`; 0 or the errno.
// Never replaces anything: EEXIST when the name is taken. ENOENT or EPERM
// when this process cannot name an unnamed file.
int NameUnnamed(int fd, int folder, const std::string& name) {
  const std::string descriptor_path = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, descriptor_path.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != ENOENT) return errno;
  // Without /proc, only a privileged process may name a descriptor.
  if (::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  return errno;
}

// Gives the unnamed file `fd` a temporary name in `folder` for saving
// `target_name`; empty when this process cannot name an unnamed file. The
// file is locked before it has a name, so no other save ever takes it for a
// killed one's.
std::optional<std::string> NameTemporarily(int fd, int folder, const std::string& target_name,
                                           const std::filesystem::path& target) {
  const std::string shared = SharedTemporaryName(target_name);
  if (LockForSave(fd)) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      const int error = NameUnnamed(fd, folder, shared);
      if (error == 0) return shared;
      if (error == ENOENT || error == EPERM) return std::nullopt;
      if (error != EEXIST) throw MakeFileError(target, kCannotSave, error);
      if (attempt == 0) RemoveKilledSavesFile(folder, shared);
    }
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = OwnTemporaryName();
    const int error = NameUnnamed(fd, folder, name);
    if (error == 0) return name;
    if (error == EEXIST) continue;
    if (error == ENOENT || error == EPERM) return std::nullopt;
    throw MakeFileError(target, kCannotSave, error);
  }
  throw MakeFileError(target, kCannotSave, EEXIST);
}

// Gives the file `temporary` in `folder` the name `name` as well, or instead,
// without replacing anything: 0 or the errno (EEXIST when the name is taken).
// A second hard link where the file system has them; elsewhere (FAT) a rename
// that replaces nothing, or, where the file system cannot rename so either, a
// rename once the name was seen free.
int NameWithoutReplacing(int folder, const std::string& temporary, const std::string& name) {
  if (::linkat(folder, temporary.c_str(), folder, name.c_str(), 0) == 0) return 0;
  if (!MeansNoHardLinks(errno)) return errno;
  if (::renameat2(folder, temporary.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (!MeansNoRenameWithoutReplacing(errno)) return errno;
  return RenameOnceSeenFree(folder, temporary.c_str(), name.c_str());
}

// Renames the new file over the old one; on failure the new file goes.
void RenameOver(int folder, const std::string& temporary, const std::string& name,
                const std::filesystem::path& target) {
  if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
    const int error = errno;
    ::unlinkat(folder, temporary.c_str(), 0);
    throw MakeFileError(target, kCannotSave, error);
  }
}

// A named temporary file, open; it keeps its lock (if any) until it is closed,
// which must come after the rename.
struct NamedFile {
  Descriptor file;
  std::string name;
};

// Creates the named temporary file for saving `target_name`: at the shared
// temporary name, locked, or where a running save holds that name (or the
// file system has no locks) under a name of its own.
NamedFile CreateNamed(int folder, const std::string& target_name, mode_t mode, const std::filesystem::path& target,
                      const char* action) {
  const std::string shared = SharedTemporaryName(target_name);
  constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  for (int attempt = 0; attempt < 3; ++attempt) {
    Descriptor file(::openat(folder, shared.c_str(), kFlags, mode));
    if (file.get() < 0) {
      if (errno != EEXIST) throw MakeFileError(target, action, errno);
      RemoveKilledSavesFile(folder, shared);
      continue;
    }
    // Between the creation and the lock another save may have taken the new
    // file for a killed one's and removed it: the name must still be ours,
    // which is looked at once the lock was tried.
    const bool locked = LockForSave(file.get());
    struct stat opened {};
    struct stat named {};
    const bool still_ours = ::fstat(file.get(), &opened) == 0 &&
                            ::fstatat(folder, shared.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                            SameFile(opened, named);
    if (locked && still_ours) return {std::move(file), shared};
    if (still_ours) {
      // No locks on this file system: the file may not keep that name.
      ::unlinkat(folder, shared.c_str(), 0);
      break;
    }
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = OwnTemporaryName();
    Descriptor file(::openat(folder, name.c_str(), kFlags, mode));
    if (file.get() >= 0) return {std::move(file), std::move(name)};
    if (errno != EEXIST) throw MakeFileError(target, action, errno);
  }
  throw MakeFileError(target, action, EEXIST);
}

// The new file written under a temporary name from the start.
NamedFile WriteNamed(int folder, const std::string& target_name, const PieceSource& next_piece,
                     const std::optional<Kept>& kept, const std::filesystem::path& target,
                     const char* action = kCannotSave) {
  NamedFile named = CreateNamed(folder, target_name, CreationMode(kept), target, action);
  int error = 0;
  try {
    error = Fill(named.file.get(), next_piece, kept);
  } catch (...) {
    ::unlinkat(folder, named.name.c_str(), 0);
    throw;
  }
  if (error != 0) {
    ::unlinkat(folder, named.name.c_str(), 0);
    throw MakeFileError(target, action, error);
  }
  return named;
}

}  // namespace

// 64-bit FNV-1a of the name's bytes.
std::string SharedTemporaryName(std::string_view target_name) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (const char c : target_name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3;
  return std::string(kTemporaryPrefix) + HexDigits(hash) + std::string(kTemporarySuffix);
}

std::string RandomHexDigits() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  return HexDigits(generator());
}

bool MeansNoRenameWithoutReplacing(int error) { return error == EINVAL || error == ENOSYS; }

bool MeansNoHardLinks(int error) { return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP; }

int RenameOnceSeenFree(int folder, const char* from, const char* to) {
  struct stat existing {};
  if (::fstatat(folder, to, &existing, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return ::renameat(folder, from, folder, to) == 0 ? 0 : errno;
}

void ReplaceFileAtomically(const std::filesystem::path& target, const PieceSource& next_piece, NewFile way) {
  if (target.filename().empty()) throw MakeFileError(target, kCannotSave, EISDIR);
  const std::filesystem::path destination = FinalTarget(target);
  const std::filesystem::path folder_path = destination.parent_path().empty() ? "." : destination.parent_path();
  const std::string name = destination.filename().string();
  Descriptor folder(::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) throw MakeFileError(target, kCannotSave, errno);

  std::optional<Kept> kept;
  struct stat existing {};
  if (::fstatat(folder.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(existing.st_mode)) throw MakeFileError(target, kCannotSave, EISDIR);
    if (!S_ISREG(existing.st_mode)) throw MakeFileError(target, kCannotSave, std::string("通常のファイルではありません"));
    // Mended: the set-user-ID, set-group-ID and sticky bits stay with the old
    // file; a message must not become a program that runs with its owner's
    // rights.
    kept = Kept{static_cast<mode_t>(existing.st_mode & 0777), existing.st_uid, existing.st_gid};
  } else if (errno != ENOENT) {
    throw MakeFileError(target, kCannotSave, errno);
  }

  if (way == NewFile::kUnnamedWherePossible) {
    Descriptor file(OpenUnnamed(folder.get(), CreationMode(kept), target, kCannotSave));
    if (file.get() >= 0) {
      if (const int error = Fill(file.get(), next_piece, kept); error != 0) {
        throw MakeFileError(target, kCannotSave, error);
      }
      // The file has a name only from here to the rename: nothing else runs
      // between the two, not even closing it.
      if (const auto temporary = NameTemporarily(file.get(), folder.get(), name, target)) {
        RenameOver(folder.get(), *temporary, name, target);
      } else {
        // This process cannot name an unnamed file. The pieces are made only
        // once, so the bytes move from the unnamed file to a named one.
        const NamedFile named = WriteNamed(folder.get(), name, ContentsOf(file.get(), target), kept, target);
        RenameOver(folder.get(), named.name, name, target);
      }
      ::fsync(folder.get());
      return;
    }
  }
  {
    const NamedFile named = WriteNamed(folder.get(), name, next_piece, kept, target);
    RenameOver(folder.get(), named.name, name, target);
  }
  // The rename has happened; a failure to flush the folder is not one of the
  // save, which the user could not mend anyway.
  ::fsync(folder.get());
}

void CreatePrivateFile(const std::filesystem::path& path, std::string_view contents, NewFile way) {
  constexpr const char* kCannotCreate = "作れません";
  if (path.filename().empty()) throw MakeFileError(path, kCannotCreate, EISDIR);
  const std::filesystem::path folder_path = path.parent_path().empty() ? "." : path.parent_path();
  const std::string name = path.filename().string();
  Descriptor folder(::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) throw MakeFileError(path, kCannotCreate, errno);
  struct stat existing {};
  if (::fstatat(folder.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    throw MakeFileError(path, kCannotCreate, EEXIST);
  }
  // The file is its creator's and readable by no one else from its first
  // moment; a file system without modes has no such rights to give.
  const Kept kPrivate{0600};

  // Naming the finished file never replaces anything (EEXIST), so a file made
  // at `path` meanwhile is kept.
  if (way == NewFile::kUnnamedWherePossible) {
    Descriptor file(OpenUnnamed(folder.get(), kPrivate.mode, path, kCannotCreate));
    if (file.get() >= 0) {
      if (const int error = Fill(file.get(), OnePiece(contents), kPrivate); error != 0) {
        throw MakeFileError(path, kCannotCreate, error);
      }
      const int error = NameUnnamed(file.get(), folder.get(), name);
      if (error == 0) {
        ::fsync(folder.get());
        return;
      }
      if (error != ENOENT && error != EPERM) throw MakeFileError(path, kCannotCreate, error);
    }
  }
  const NamedFile temporary = WriteNamed(folder.get(), name, OnePiece(contents), kPrivate, path, kCannotCreate);
  const int error = NameWithoutReplacing(folder.get(), temporary.name, name);
  // The temporary name goes unless a rename took it already.
  struct stat opened {};
  struct stat named {};
  if (::fstat(temporary.file.get(), &opened) == 0 &&
      ::fstatat(folder.get(), temporary.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(opened, named)) {
    ::unlinkat(folder.get(), temporary.name.c_str(), 0);
  }
  if (error != 0) throw MakeFileError(path, kCannotCreate, error);
  ::fsync(folder.get());
}

void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view contents, NewFile way) {
  ReplaceFileAtomically(target, OnePiece(contents), way);
}

}  // namespace posix

void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view contents) {
  posix::ReplaceFileAtomically(target, contents, posix::NewFile::kUnnamedWherePossible);
}

void ReplaceFileAtomically(const std::filesystem::path& target,
                           const std::function<std::string_view()>& next_piece) {
  posix::ReplaceFileAtomically(target, next_piece, posix::NewFile::kUnnamedWherePossible);
}

void CreatePrivateFile(const std::filesystem::path& path, std::string_view contents) {
  posix::CreatePrivateFile(path, contents, posix::NewFile::kUnnamedWherePossible);
}

}  // namespace tegami
