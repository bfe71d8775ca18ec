/*
 * Refuses writes and removals on Windows by the read-only attribute or by opening a file unshared,
 * and judges a file's privacy from the text form of its access list. FailingSaves and
 * RefusedRemoval both set the attribute through ProtectFromRemoval and clear it at their end, so
 * two of them on one file do not nest: the first to go lifts the protection for both.
 */
#include <windows.h>
// windows.h first: these need its types.
#include <aclapi.h>
#include <sddl.h>

#include <cstdlib>
#include <memory>

#include "system/WindowsError.h"
#include "support/SystemSupport.h"

namespace tegami::testing {

bool IsWindows() { return true; }

FailingSaves::FailingSaves(const std::filesystem::path& path) : path_(path) { ProtectFromRemoval(path, true); }
FailingSaves::~FailingSaves() { ProtectFromRemoval(path_, false); }

// The share mode, the 0 after GENERIC_READ, is what turns other opens away while the handle lives.
HeldOpen::HeldOpen(const std::filesystem::path& path)
    : handle_(reinterpret_cast<std::intptr_t>(
          ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))) {}
HeldOpen::~HeldOpen() {
  const HANDLE handle = reinterpret_cast<HANDLE>(handle_);
  // CreateFileW reports failure by INVALID_HANDLE_VALUE, not by null.
  if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
}

bool IsPrivileged() { return false; }

RefusedRemoval::RefusedRemoval(const std::filesystem::path& path) : path_(path) { ProtectFromRemoval(path, true); }
RefusedRemoval::~RefusedRemoval() { ProtectFromRemoval(path_, false); }

int OpenFileCount() {
  DWORD count = 0;
  ::GetProcessHandleCount(::GetCurrentProcess(), &count);
  return static_cast<int>(count);
}

bool MakeFifo(const std::filesystem::path&) { return false; }

bool ProtectFromRemoval(const std::filesystem::path& path, bool protect) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // Only the read-only bit changes; the file's other attributes are written back as they were
  // read.
  const DWORD changed = protect ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~FILE_ATTRIBUTE_READONLY;
  return ::SetFileAttributesW(path.c_str(), changed) != 0;
}

unsigned PermissionBits(const std::filesystem::path& path) {
  return static_cast<unsigned>(std::filesystem::status(path).permissions() & std::filesystem::perms::mask);
}

bool OwnerOnly(const std::filesystem::path& path) {
  // Points into the descriptor, so freeing the descriptor frees it too.
  PACL access_list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &access_list, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  wchar_t* text = nullptr;
  const bool described = ::ConvertSecurityDescriptorToStringSecurityDescriptorW(
      descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr);
  ::LocalFree(descriptor);
  if (!described) return false;
  // Copied so that the system's buffer can be freed before the returns below.
  const std::wstring sddl(text);
  ::LocalFree(text);
  // Every entry, "(A;;FA;;;SID)", is for the current user, or for the system
  // itself (SY), which wine adds to every file; nobody else, no group.
  const std::wstring user = CurrentUserSid();
  // Stays false when no entry names the user. That covers an empty list, which lets nobody in, and
  // a missing one, which lets everybody in: neither has an entry to walk.
  bool user_has_access = false;
  for (std::size_t open = sddl.find(L'('); open != std::wstring::npos; open = sddl.find(L'(', open + 1)) {
    const std::size_t close = sddl.find(L')', open);
    const std::wstring entry = sddl.substr(open + 1, close - open - 1);
    // The account is the last field: "A;;FA;;;SY" gives "SY". With no semicolon, rfind gives npos,
    // and npos + 1 is 0, so the whole entry is compared.
    const std::wstring sid = entry.substr(entry.rfind(L';') + 1);
    if (sid == user) {
      user_has_access = true;
    } else if (sid != L"SY") {
      return false;
    }
  }
  return user_has_access;
}

void SetEnvironmentDefault(const char* name, const char* value) {
  if (std::getenv(name) == nullptr) ::_putenv_s(name, value);
}

int RunQuietly(const std::filesystem::path& program, const std::vector<std::filesystem::path>& arguments, bool,
               const std::filesystem::path& output) {
  // Wide all through, so that Japanese names arrive whole; cmd.exe takes the
  // outer quotes off a line that starts with one.
  std::wstring command = L"\"\"" + std::filesystem::absolute(program).make_preferred().native() + L"\"";
  for (const auto& argument : arguments) command += L" \"" + argument.native() + L"\"";
  const std::wstring to = output.empty() ? std::wstring(L"NUL") : L"\"" + output.native() + L"\"";
  // The last quote pairs with the very first. For C:\p.exe and the argument a b, cmd.exe gets
  // ""C:\p.exe" "a b" >NUL 2>NUL" and, without the outer pair, runs "C:\p.exe" "a b" >NUL 2>NUL.
  return ::_wsystem((command + L" >" + to + L" 2>NUL\"").c_str());
}

}  // namespace tegami::testing
