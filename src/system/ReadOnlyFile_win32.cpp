#include <windows.h>

#include <cerrno>
#include <system_error>

#include "system/FileError.h"
#include "system/ReadOnlyFile.h"
#include "system/WindowsError.h"

namespace tegami {
namespace {

constexpr const char* kCannotOpen = "開けません";
constexpr const char* kCannotRead = "読み込めません";
constexpr const char* kNotRegular = "通常のファイルではありません";

HANDLE HandleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// ENOTDIR where a file stands on the way, as POSIX reports it; Windows says
// only that the path was not found.
int FolderOnTheWayError(const std::filesystem::path& path) {
  for (std::filesystem::path folder = path.parent_path(); !folder.empty() && folder != folder.root_path();
       folder = folder.parent_path()) {
    std::error_code lookup;
    const std::filesystem::file_status status = std::filesystem::status(folder, lookup);
    if (std::filesystem::is_directory(status)) return ENOENT;
    if (std::filesystem::exists(status)) return ENOTDIR;
  }
  return ENOENT;
}

[[noreturn]] void FailToOpen(const std::filesystem::path& path, int error) {
  std::error_code lookup;
  const bool name_exists = std::filesystem::exists(std::filesystem::symlink_status(path, lookup));
  if (error == ENOENT && !name_exists) error = FolderOnTheWayError(path);
  if (error == ENOENT && !name_exists) {
    const FileError missing = MakeFileError(path, kCannotOpen, ENOENT);
    throw FileMissing(missing.what(), path, ENOENT);
  }
  // Something is there, yet the name leads nowhere: a symbolic link whose
  // target is gone (kept on a drive that is not attached, say).
  if (error == ENOENT) {
    const FileError broken = MakeFileError(path, kCannotOpen, std::string("リンク先のファイルが見つかりません"));
    throw LinkTargetMissing(broken.what(), path, ENOENT);
  }
  throw MakeFileError(path, kCannotOpen, error);
}

}  // namespace

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& path)
    : path_(path), handle_(reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE)) {
  // "CON.dtrs" would open the console, "m.dtrs:x" a hidden stream of "m.dtrs".
  if (const std::string fault = WindowsNameFault(path); !fault.empty()) throw MakeFileError(path, kCannotOpen, fault);
  // A folder is told by its attributes before opening, as the POSIX reader
  // tells it by stat; the open handle is checked again below.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    throw MakeFileError(path, kCannotOpen, EISDIR);
  }
  // Others may go on reading, writing, renaming and deleting the file while it
  // is open here, as on Linux: the erase of a decoded file needs that.
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) FailToOpen(path, LastErrorAsErrno());
  handle_ = reinterpret_cast<std::intptr_t>(file);
  // A device or a pipe (CON, NUL, \\.\pipe\...) is no file to read.
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    throw MakeFileError(path, kCannotOpen, std::string(kNotRegular));
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) {
    const int error = LastErrorAsErrno();
    ::CloseHandle(file);
    throw MakeFileError(path, kCannotOpen, error);
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    ::CloseHandle(file);
    throw MakeFileError(path, kCannotOpen, EISDIR);
  }
  size_ = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  identity_ = {info.dwVolumeSerialNumber, static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

ReadOnlyFile::~ReadOnlyFile() {
  if (HandleOf(handle_) != INVALID_HANDLE_VALUE) ::CloseHandle(HandleOf(handle_));
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : path_(std::move(other.path_)), handle_(other.handle_), size_(other.size_), identity_(other.identity_) {
  other.handle_ = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
}

std::size_t ReadOnlyFile::Read(char* buffer, std::size_t count) {
  std::size_t total = 0;
  while (total < count) {
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(count - total, DWORD{1} << 30));
    DWORD got = 0;
    if (!::ReadFile(HandleOf(handle_), buffer + total, wanted, &got, nullptr)) {
      throw MakeFileError(path_, kCannotRead, LastErrorAsErrno());
    }
    if (got == 0) break;
    total += got;
  }
  return total;
}

}  // namespace tegami
