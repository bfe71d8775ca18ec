#include <windows.h>

#include <cerrno>
#include <system_error>

#include "system/FileErase.h"
#include "system/FileError.h"
#include "system/SystemError.h"
#include "system/WindowsError.h"

namespace tegami {
namespace {

constexpr const char* kCannotErase = "消去できません";
constexpr const char* kNotErased = "消去しませんでした";

[[noreturn]] void RefuseToErase(const std::filesystem::path& shown, int lookup_error) {
  throw MakeFileError(shown, kNotErased,
                      std::string(lookup_error == ENOENT ? "開いた後でなくなっています"
                                                         : "開いた後で別のファイルかフォルダーに置き換えられています"));
}

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Marks the open file for deletion; it goes when the last handle closes.
// Windows deletes by handle, so what is removed is exactly what was checked.
void DeleteOpened(HANDLE file, const std::filesystem::path& shown) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (!::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition)) {
    throw MakeFileError(shown, kCannotErase, LastErrorAsErrno());
  }
}

// Opens the name itself, not what a link at it leads to.
HANDLE OpenForDeletion(const std::filesystem::path& name) {
  return ::CreateFileW(name.c_str(), DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

ErasedFile RemoveIfSame(const std::filesystem::path& file, const FileIdentity& read, const std::filesystem::path& shown) {
  const Handle opened(OpenForDeletion(file));
  if (opened.get() == INVALID_HANDLE_VALUE) {
    const int error = LastErrorAsErrno();
    if (error == ENOENT) RefuseToErase(shown, ENOENT);
    throw MakeFileError(shown, kCannotErase, error);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(opened.get(), &info)) throw MakeFileError(shown, kCannotErase, LastErrorAsErrno());
  const FileIdentity identity{info.dwVolumeSerialNumber,
                              static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) || !(identity == read)) {
    RefuseToErase(shown, 0);
  }
  // A read-only file refuses, as Windows' own deletion does: the message says
  // so, and the user decides.
  if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
    throw MakeFileError(shown, kCannotErase, std::string(kReadOnlyFileReason));
  }
  DeleteOpened(opened.get(), shown);
  return info.nNumberOfLinks > 1 ? ErasedFile::kStillUnderAnotherName : ErasedFile::kGone;
}

}  // namespace

ErasedFile EraseFileByIdentity(const std::filesystem::path& path, const FileIdentity& read) {
  std::error_code error;
  const std::filesystem::file_status entry = std::filesystem::symlink_status(path, error);
  if (!std::filesystem::exists(entry)) {
    if (!error || error == std::errc::no_such_file_or_directory) RefuseToErase(path, ENOENT);
    throw MakeFileError(path, kCannotErase, error.value());
  }
  if (!std::filesystem::is_symlink(entry)) {
    if (!std::filesystem::is_regular_file(entry) || path.filename().empty()) RefuseToErase(path, 0);
    return RemoveIfSame(path, read, path);
  }

  // The message that was read is the link's target: erasing only the link
  // would leave the message where the sender did not mean it to stay.
  const std::filesystem::path target = std::filesystem::canonical(path, error);
  if (error) RefuseToErase(path, ENOENT);
  const ErasedFile erased = RemoveIfSame(target, read, path);

  try {
    const Handle link(OpenForDeletion(path));
    if (link.get() == INVALID_HANDLE_VALUE) throw MakeFileError(path, kCannotErase, LastErrorAsErrno());
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(link.get(), &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      DeleteOpened(link.get(), path);
    }
  } catch (const FileError& error) {
    throw MakeFileError(path, kCannotErase,
                        DescribeSystemError(error.error_number()) + "。リンク先のファイルは消去しました");
  }
  return erased;
}

}  // namespace tegami
