#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "system/FileError.h"
#include "system/FileReplace.h"
#include "system/FileReplace_posix.h"

namespace tegami {
namespace posix {
namespace {

constexpr const char* kCannotSave = "保存できません";
// As the kernel's own limit on following links.
constexpr int kMaxLinks = 40;

// Temporary names: ".tegami-PID-RANDOM.tmp", under 40 bytes whatever the
// length of the name being saved. The process id tells a file of a save that
// is still running from one that a killed save left.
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
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now; 0 or the errno of close.
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

std::string TemporaryName() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name(kTemporaryPrefix);
  name += std::to_string(::getpid());
  name += '-';
  std::uint64_t random = generator();
  for (std::size_t i = 0; i < kRandomDigits; ++i, random >>= 4) name += kHex[random & 0xF];
  name += kTemporarySuffix;
  return name;
}

bool IsAllOf(std::string_view text, std::string_view allowed) {
  return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}

bool IsStaleTemporaryName(std::string_view name, std::string_view target_name) {
  constexpr std::string_view kDigits = "0123456789";
  constexpr std::string_view kHex = "0123456789abcdef";
  if (name.starts_with(kTemporaryPrefix) && name.ends_with(kTemporarySuffix)) {
    std::string_view middle = name.substr(kTemporaryPrefix.size());
    middle.remove_suffix(kTemporarySuffix.size());
    const auto dash = middle.find('-');
    if (dash == std::string_view::npos) return false;
    const std::string_view pid_text = middle.substr(0, dash);
    const std::string_view random = middle.substr(dash + 1);
    if (!IsAllOf(pid_text, kDigits) || random.size() != kRandomDigits || !IsAllOf(random, kHex)) return false;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid);
    if (error != std::errc{} || end != pid_text.data() + pid_text.size() || pid <= 0) return false;
    return ::kill(pid, 0) != 0 && errno == ESRCH;
  }
  // Earlier versions named the temporary file after the file being saved:
  // ".NAME.tmp-XXXXXX" (mkstemp's six letters and digits).
  constexpr std::string_view kAlphanumeric = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const std::string earlier = "." + std::string(target_name) + ".tmp-";
  return name.size() == earlier.size() + 6 && name.starts_with(earlier) &&
         IsAllOf(name.substr(earlier.size()), kAlphanumeric);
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

// Gives a new file its mode, fills it with the pieces of `next_piece` and
// flushes it to the disk; 0 or the errno. The mode comes first: no one may
// open the file while it allows more than it will. What `next_piece` throws
// is thrown on.
int Fill(int fd, const PieceSource& next_piece, std::optional<mode_t> mode) {
  if (mode && ::fchmod(fd, *mode) != 0) return errno;
  for (std::string_view piece = next_piece(); !piece.empty(); piece = next_piece()) {
    if (const int error = WriteAll(fd, piece); error != 0) return error;
  }
  if (::fsync(fd) != 0) return errno;
  return 0;
}

// The mode a new file is created with: never more than it is to have. For a
// file of its own (no mode given) 0666, from which the kernel takes the umask
// (or the folder's default ACL) away, as for any new file.
mode_t CreationMode(std::optional<mode_t> mode) { return mode.value_or(0666); }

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

// Gives the unnamed file `fd` a temporary name in `folder`; empty when this
// process cannot name an unnamed file.
std::optional<std::string> NameTemporarily(int fd, int folder, const std::filesystem::path& target) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName();
    const int error = NameUnnamed(fd, folder, name);
    if (error == 0) return name;
    if (error == EEXIST) continue;
    if (error == ENOENT || error == EPERM) return std::nullopt;
    throw MakeFileError(target, kCannotSave, error);
  }
  throw MakeFileError(target, kCannotSave, EEXIST);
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

// The new file written under a temporary name from the start.
std::string WriteNamed(int folder, const PieceSource& next_piece, std::optional<mode_t> mode,
                       const std::filesystem::path& target, const char* action = kCannotSave) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName();
    Descriptor file(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, CreationMode(mode)));
    if (file.get() < 0) {
      if (errno == EEXIST) continue;
      throw MakeFileError(target, action, errno);
    }
    int error = 0;
    try {
      error = Fill(file.get(), next_piece, mode);
    } catch (...) {
      ::unlinkat(folder, name.c_str(), 0);
      throw;
    }
    if (const int closed = file.Close(); error == 0) error = closed;
    if (error != 0) {
      ::unlinkat(folder, name.c_str(), 0);
      throw MakeFileError(target, action, error);
    }
    return name;
  }
  throw MakeFileError(target, action, EEXIST);
}

}  // namespace

void RemoveStaleTemporaryFiles(int folder, std::string_view target_name) {
  const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return;
  DIR* listing = ::fdopendir(copy);
  if (listing == nullptr) {
    ::close(copy);
    return;
  }
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(listing)) {
    if (IsStaleTemporaryName(entry->d_name, target_name)) stale.emplace_back(entry->d_name);
  }
  ::closedir(listing);
  for (const std::string& name : stale) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
      ::unlinkat(folder, name.c_str(), 0);
    }
  }
}

void ReplaceFileAtomically(const std::filesystem::path& target, const PieceSource& next_piece, NewFile way) {
  if (target.filename().empty()) throw MakeFileError(target, kCannotSave, EISDIR);
  const std::filesystem::path destination = FinalTarget(target);
  const std::filesystem::path folder_path = destination.parent_path().empty() ? "." : destination.parent_path();
  const std::string name = destination.filename().string();
  Descriptor folder(::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) throw MakeFileError(target, kCannotSave, errno);

  std::optional<mode_t> kept_mode;
  struct stat existing {};
  if (::fstatat(folder.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(existing.st_mode)) throw MakeFileError(target, kCannotSave, EISDIR);
    if (!S_ISREG(existing.st_mode)) throw MakeFileError(target, kCannotSave, std::string("通常のファイルではありません"));
    // Mended: the set-user-ID, set-group-ID and sticky bits stay with the old
    // file; a message must not become a program that runs with its owner's
    // rights.
    kept_mode = existing.st_mode & 0777;
  } else if (errno != ENOENT) {
    throw MakeFileError(target, kCannotSave, errno);
  }

  RemoveStaleTemporaryFiles(folder.get(), name);

  bool saved = false;
  if (way == NewFile::kUnnamedWherePossible) {
    Descriptor file(OpenUnnamed(folder.get(), CreationMode(kept_mode), target, kCannotSave));
    if (file.get() >= 0) {
      if (const int error = Fill(file.get(), next_piece, kept_mode); error != 0) {
        throw MakeFileError(target, kCannotSave, error);
      }
      // The file has a name only from here to the rename: nothing else runs
      // between the two, not even closing it.
      if (const auto temporary = NameTemporarily(file.get(), folder.get(), target)) {
        RenameOver(folder.get(), *temporary, name, target);
      } else {
        // This process cannot name an unnamed file. The pieces are made only
        // once, so the bytes move from the unnamed file to a named one.
        RenameOver(folder.get(), WriteNamed(folder.get(), ContentsOf(file.get(), target), kept_mode, target), name,
                   target);
      }
      saved = true;
    }
  }
  if (!saved) RenameOver(folder.get(), WriteNamed(folder.get(), next_piece, kept_mode, target), name, target);
  // The rename has happened; a failure to flush the folder is not one of the
  // save, which the user could not mend anyway.
  ::fsync(folder.get());
}

void CreatePrivateFile(const std::filesystem::path& path, std::string_view contents, NewFile way) {
  constexpr const char* kCannotCreate = "作れません";
  constexpr mode_t kPrivate = 0600;
  if (path.filename().empty()) throw MakeFileError(path, kCannotCreate, EISDIR);
  const std::filesystem::path folder_path = path.parent_path().empty() ? "." : path.parent_path();
  const std::string name = path.filename().string();
  Descriptor folder(::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) throw MakeFileError(path, kCannotCreate, errno);
  struct stat existing {};
  if (::fstatat(folder.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    throw MakeFileError(path, kCannotCreate, EEXIST);
  }
  RemoveStaleTemporaryFiles(folder.get(), name);

  // Naming the finished file never replaces anything (EEXIST), so a file made
  // at `path` meanwhile is kept.
  if (way == NewFile::kUnnamedWherePossible) {
    Descriptor file(OpenUnnamed(folder.get(), kPrivate, path, kCannotCreate));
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
  const std::string temporary = WriteNamed(folder.get(), OnePiece(contents), kPrivate, path, kCannotCreate);
  const int error = ::linkat(folder.get(), temporary.c_str(), folder.get(), name.c_str(), 0) == 0 ? 0 : errno;
  ::unlinkat(folder.get(), temporary.c_str(), 0);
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
