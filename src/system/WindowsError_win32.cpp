/*
 * Translates what Windows reports into the program's own terms. Error codes pass through one
 * switch to an errno value. A file name is searched for refused characters first, and only then is
 * the part before its first dot compared with the device names. The user's identifier is read from
 * the process token and converted to text.
 */
#include "system/WindowsError.h"

#include <windows.h>
// windows.h first: sddl.h needs its types.
#include <sddl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <string_view>

#include "system/SystemError.h"

namespace tegami {

int ErrnoOfWindowsError(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return EBUSY;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return ENAMETOOLONG;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return EINVAL;
    default:
      return EIO;
  }
}

namespace {

bool IsDeviceName(std::wstring_view stem) {
  static constexpr std::array<std::wstring_view, 6> kPlain = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  std::wstring upper(stem);
  // Folds only a to z, independent of the locale; the device names hold no other letters.
  for (wchar_t& c : upper) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  if (std::find(kPlain.begin(), kPlain.end(), upper) != kPlain.end()) return true;
  // COM1 to COM9 and LPT1 to LPT9; Windows counts the superscript digits
  // 1, 2 and 3 among them, and COM0 and LPT0 too.
  if (upper.size() != 4 || !(upper.starts_with(L"COM") || upper.starts_with(L"LPT"))) return false;
  // The length is 4 here, so index 3 exists; "COM10" has five characters and was turned away
  // above.
  const wchar_t digit = upper[3];
  return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

}  // namespace

std::string WindowsNameFault(const std::filesystem::path& path) {
  // Only the last part is checked, so the colon of "C:\" in front of a name is no fault.
  const std::wstring name = path.filename().native();
  for (const wchar_t c : name) {
    if (c < 0x20 || std::wstring_view(L":*?\"<>|").find(c) != std::wstring_view::npos) {
      return kForbiddenCharacterReason;
    }
  }
  // The device's name is what stands before the first dot, less the blanks
  // before that dot: "nul.dtrs" and "COM1 .txt" are devices too.
  std::wstring_view stem(name);
  // Without a dot, find gives npos and substr keeps the whole name; ".txt" leaves an empty stem,
  // which matches no device.
  stem = stem.substr(0, stem.find(L'.'));
  while (!stem.empty() && stem.back() == L' ') stem.remove_suffix(1);
  return IsDeviceName(stem) ? kDeviceNameReason : std::string();
}

// Call this right after the failure: a later system call, such as CloseHandle, may replace the
// thread's error code.
int LastErrorAsErrno() { return ErrnoOfWindowsError(::GetLastError()); }

std::wstring CurrentUserSid() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  // The first query has no buffer and only reports the size needed; if that stays 0, the second is
  // skipped.
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  auto buffer = std::make_unique<unsigned char[]>(size);
  const BOOL got = size > 0 && ::GetTokenInformation(token, TokenUser, buffer.get(), size, &size);
  ::CloseHandle(token);
  wchar_t* text = nullptr;
  // User.Sid points into buffer, which must therefore outlive the conversion. The text is the
  // system's allocation, copied into sid before LocalFree releases it.
  if (!got || !::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &text)) return {};
  const std::wstring sid(text);
  ::LocalFree(text);
  return sid;
}

}  // namespace tegami
