#include <windows.h>
// windows.h first: sddl.h needs its types.
#include <sddl.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "system/FileError.h"
#include "system/FileReplace.h"
#include "system/SystemError.h"
#include "system/WindowsError.h"

namespace tegami {
namespace {

constexpr const char* kCannotSave = "保存できません";
constexpr int kMaxLinks = 40;

// Temporary names as on POSIX: ".tegami-PID-RANDOM.tmp".
constexpr std::wstring_view kTemporaryPrefix = L".tegami-";
constexpr std::wstring_view kTemporarySuffix = L".tmp";
constexpr std::size_t kRandomDigits = 16;

// The attributes a saved file takes over from the one it replaces. The
// read-only attribute is not among them: a read-only file refuses the save.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  // Closes now; 0 or the errno of the failure.
  int Close() {
    if (handle_ == INVALID_HANDLE_VALUE) return 0;
    const BOOL closed = ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed ? 0 : LastErrorAsErrno();
  }

 private:
  HANDLE handle_;
};

std::wstring TemporaryName() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr wchar_t kHex[] = L"0123456789abcdef";
  std::wstring name(kTemporaryPrefix);
  name += std::to_wstring(::GetCurrentProcessId());
  name += L'-';
  std::uint64_t random = generator();
  for (std::size_t i = 0; i < kRandomDigits; ++i, random >>= 4) name += kHex[random & 0xF];
  name += kTemporarySuffix;
  return name;
}

bool IsRunning(DWORD process) {
  const HANDLE handle = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
  if (handle == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;  // someone else's: leave it
  DWORD code = 0;
  const BOOL got = ::GetExitCodeProcess(handle, &code);
  ::CloseHandle(handle);
  return !got || code == STILL_ACTIVE;
}

// A temporary file of a save of this program whose process is gone.
bool IsStaleTemporaryName(std::wstring_view name) {
  if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return false;
  std::wstring_view middle = name.substr(kTemporaryPrefix.size());
  middle.remove_suffix(kTemporarySuffix.size());
  const auto dash = middle.find(L'-');
  if (dash == std::wstring_view::npos || dash == 0 || middle.size() - dash - 1 != kRandomDigits) return false;
  DWORD process = 0;
  for (const wchar_t c : middle.substr(0, dash)) {
    if (c < L'0' || c > L'9' || process > 0xFFFFFFFFu / 10 - 9) return false;
    process = process * 10 + static_cast<DWORD>(c - L'0');
  }
  for (const wchar_t c : middle.substr(dash + 1)) {
    if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return false;
  }
  return !IsRunning(process);
}

// Tidying, not the save: failures are ignored. A temporary file that a save
// still has open cannot be deleted anyway (it is opened without sharing).
void RemoveStaleTemporaryFiles(const std::filesystem::path& folder) {
  std::error_code error;
  std::vector<std::filesystem::path> stale;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (IsStaleTemporaryName(it->path().filename().native())) stale.push_back(it->path());
  }
  for (const auto& path : stale) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
      ::DeleteFileW(path.c_str());
    }
  }
}

// The file that saving over `target` replaces: `target` itself, or the final
// target of the symbolic links at `target`.
std::filesystem::path FinalTarget(const std::filesystem::path& target) {
  std::filesystem::path current = target;
  for (int followed = 0; followed <= kMaxLinks; ++followed) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) return current;
    const std::filesystem::path next = std::filesystem::read_symlink(current, error);
    if (error) throw MakeFileError(target, kCannotSave, error.value());
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  throw MakeFileError(target, kCannotSave, ELOOP);
}

using PieceSource = std::function<std::string_view()>;

PieceSource OnePiece(std::string_view contents) {
  return [contents, given = false]() mutable {
    if (given) return std::string_view();
    given = true;
    return contents;
  };
}

int WriteAll(HANDLE file, std::string_view contents) {
  while (!contents.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(contents.size(), DWORD{1} << 30));
    DWORD written = 0;
    if (!::WriteFile(file, contents.data(), chunk, &written, nullptr)) return LastErrorAsErrno();
    // A write that takes nothing would never end the loop.
    if (written == 0) return EIO;
    contents.remove_prefix(written);
  }
  return 0;
}

// Writes the pieces and flushes them to the disk; 0 or the errno.
int Fill(HANDLE file, const PieceSource& next_piece) {
  for (std::string_view piece = next_piece(); !piece.empty(); piece = next_piece()) {
    if (const int error = WriteAll(file, piece); error != 0) return error;
  }
  return ::FlushFileBuffers(file) ? 0 : LastErrorAsErrno();
}

// The new file, written and flushed to the disk under a temporary name in
// `folder`; its full path. What `next_piece` throws is thrown on, after the
// new file is removed.
std::filesystem::path WriteTemporary(const std::filesystem::path& folder, const PieceSource& next_piece,
                                     DWORD attributes, SECURITY_ATTRIBUTES* security,
                                     const std::filesystem::path& target, const char* action) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path temporary = folder / TemporaryName();
    // No sharing: nobody reads a half-written file, and no tidying of another
    // save deletes it.
    Handle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, security, CREATE_NEW, attributes, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      throw MakeFileError(target, action, ErrnoOfWindowsError(error));
    }
    int error = 0;
    try {
      error = Fill(file.get(), next_piece);
    } catch (...) {
      file.Close();
      ::DeleteFileW(temporary.c_str());
      throw;
    }
    if (const int closed = file.Close(); error == 0) error = closed;
    if (error != 0) {
      ::DeleteFileW(temporary.c_str());
      throw MakeFileError(target, action, error);
    }
    return temporary;
  }
  throw MakeFileError(target, action, EEXIST);
}

// Refuses a name that Windows would take for something else than a file of
// that name (a device, another file's hidden stream) or refuse with no reason
// that a person could act on.
void CheckName(const std::filesystem::path& target, const char* action) {
  if (const std::string fault = WindowsNameFault(target); !fault.empty()) throw MakeFileError(target, action, fault);
}

// The errno of a rename over `destination` that Windows refused. Windows
// says "access denied" when another program holds the file open; a file
// that cannot even be opened for deletion beside the others' handles is in
// use.
int ReplaceError(DWORD error, const std::filesystem::path& destination) {
  if (error == ERROR_ACCESS_DENIED) {
    const HANDLE probe = ::CreateFileW(destination.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
      return ErrnoOfWindowsError(::GetLastError() == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION : error);
    }
    ::CloseHandle(probe);
  }
  return ErrnoOfWindowsError(error);
}

struct LocalFreeDeleter {
  void operator()(void* memory) const { ::LocalFree(memory); }
};

// "D:P(A;;FA;;;S-1-5-21-...)": a protected access list (nothing inherited
// from the folder) with one entry, full access for the user this program runs
// as. Empty when the user cannot be told.
std::wstring OwnerOnlyAccessList() {
  const std::wstring user = CurrentUserSid();
  return user.empty() ? std::wstring() : L"D:P(A;;FA;;;" + user + L")";
}

}  // namespace

void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view contents) {
  ReplaceFileAtomically(target, OnePiece(contents));
}

void ReplaceFileAtomically(const std::filesystem::path& target, const PieceSource& next_piece) {
  if (target.filename().empty()) throw MakeFileError(target, kCannotSave, EISDIR);
  CheckName(target, kCannotSave);
  const std::filesystem::path destination = FinalTarget(target);
  const std::filesystem::path folder = destination.parent_path().empty() ? "." : destination.parent_path();
  const DWORD folder_attributes = ::GetFileAttributesW(folder.c_str());
  if (folder_attributes == INVALID_FILE_ATTRIBUTES) throw MakeFileError(target, kCannotSave, LastErrorAsErrno());
  if (!(folder_attributes & FILE_ATTRIBUTE_DIRECTORY)) throw MakeFileError(target, kCannotSave, ENOTDIR);

  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  const DWORD existing = ::GetFileAttributesW(destination.c_str());
  if (existing != INVALID_FILE_ATTRIBUTES) {
    if (existing & FILE_ATTRIBUTE_DIRECTORY) throw MakeFileError(target, kCannotSave, EISDIR);
    // Refused before anything is written; MoveFileExW would refuse it too.
    if (existing & FILE_ATTRIBUTE_READONLY) {
      throw MakeFileError(target, kCannotSave, std::string(kReadOnlyFileReason));
    }
    if (existing & kKeptAttributes) attributes = existing & kKeptAttributes;
  } else if (const int error = LastErrorAsErrno(); error != ENOENT) {
    throw MakeFileError(target, kCannotSave, error);
  }

  RemoveStaleTemporaryFiles(folder);
  const std::filesystem::path temporary = WriteTemporary(folder, next_piece, attributes, nullptr, target, kCannotSave);
  // One rename within the folder: a reader sees the earlier file or the new
  // one. MOVEFILE_WRITE_THROUGH returns once the rename is on the disk.
  if (!::MoveFileExW(temporary.c_str(), destination.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const int error = ReplaceError(::GetLastError(), destination);
    ::DeleteFileW(temporary.c_str());
    throw MakeFileError(target, kCannotSave, error);
  }
}

void CreatePrivateFile(const std::filesystem::path& path, std::string_view contents) {
  constexpr const char* kCannotCreate = "作れません";
  if (path.filename().empty()) throw MakeFileError(path, kCannotCreate, EISDIR);
  CheckName(path, kCannotCreate);
  std::error_code lookup;
  if (std::filesystem::exists(std::filesystem::symlink_status(path, lookup))) {
    throw MakeFileError(path, kCannotCreate, EEXIST);
  }
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  const std::wstring access_list = OwnerOnlyAccessList();
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (access_list.empty() ||
      !::ConvertStringSecurityDescriptorToSecurityDescriptorW(access_list.c_str(), SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
    throw MakeFileError(path, kCannotCreate, LastErrorAsErrno());
  }
  const std::unique_ptr<void, LocalFreeDeleter> descriptor_owner(descriptor);
  SECURITY_ATTRIBUTES security{sizeof security, descriptor, FALSE};

  RemoveStaleTemporaryFiles(folder);
  const std::filesystem::path temporary =
      WriteTemporary(folder, OnePiece(contents), FILE_ATTRIBUTE_NORMAL, &security, path, kCannotCreate);
  // Without MOVEFILE_REPLACE_EXISTING the rename refuses a name that is
  // taken, a file made at `path` meanwhile included: the file appears whole
  // under its name, or not at all.
  if (!::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
    const int error = LastErrorAsErrno();
    ::DeleteFileW(temporary.c_str());
    throw MakeFileError(path, kCannotCreate, error);
  }
}

}  // namespace tegami
