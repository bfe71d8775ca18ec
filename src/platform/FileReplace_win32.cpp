#include <windows.h>

#include <cerrno>
#include <charconv>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "platform/FileError.h"
#include "platform/FileReplace.h"
#include "platform/WindowsError.h"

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
  throw MakeFileError(target, kCannotSave, std::string("シンボリックリンクが多すぎます"));
}

int WriteAll(HANDLE file, std::string_view contents) {
  while (!contents.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(contents.size(), DWORD{1} << 30));
    DWORD written = 0;
    if (!::WriteFile(file, contents.data(), chunk, &written, nullptr)) return LastErrorAsErrno();
    contents.remove_prefix(written);
  }
  return 0;
}

// The new file, written and flushed to the disk under a temporary name in
// `folder`; its full path.
std::filesystem::path WriteTemporary(const std::filesystem::path& folder, std::string_view contents, DWORD attributes,
                                     const std::filesystem::path& target) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path temporary = folder / TemporaryName();
    // No sharing: nobody reads a half-written file, and no tidying of another
    // save deletes it.
    Handle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      throw MakeFileError(target, kCannotSave, ErrnoOfWindowsError(error));
    }
    int error = WriteAll(file.get(), contents);
    if (error == 0 && !::FlushFileBuffers(file.get())) error = LastErrorAsErrno();
    if (const int closed = file.Close(); error == 0) error = closed;
    if (error != 0) {
      ::DeleteFileW(temporary.c_str());
      throw MakeFileError(target, kCannotSave, error);
    }
    return temporary;
  }
  throw MakeFileError(target, kCannotSave, EEXIST);
}

}  // namespace

void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view contents) {
  if (target.filename().empty()) throw MakeFileError(target, kCannotSave, EISDIR);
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
      throw MakeFileError(target, kCannotSave, std::string("読み取り専用のファイルです"));
    }
    if (existing & kKeptAttributes) attributes = existing & kKeptAttributes;
  } else if (const int error = LastErrorAsErrno(); error != ENOENT) {
    throw MakeFileError(target, kCannotSave, error);
  }

  RemoveStaleTemporaryFiles(folder);
  const std::filesystem::path temporary = WriteTemporary(folder, contents, attributes, target);
  // One rename within the folder: a reader sees the earlier file or the new
  // one. MOVEFILE_WRITE_THROUGH returns once the rename is on the disk.
  if (!::MoveFileExW(temporary.c_str(), destination.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const int error = LastErrorAsErrno();
    ::DeleteFileW(temporary.c_str());
    throw MakeFileError(target, kCannotSave, error);
  }
}

}  // namespace tegami
