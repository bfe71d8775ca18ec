#include <windows.h>
// windows.h first: these need its types.
#include <aclapi.h>
#include <sddl.h>

#include <cstdlib>
#include <memory>

#include "support/SystemSupport.h"

namespace tegami::testing {

bool IsWindows() { return true; }

FailingSaves::FailingSaves(const std::filesystem::path& path) : path_(path) { ProtectFromRemoval(path, true); }
FailingSaves::~FailingSaves() { ProtectFromRemoval(path_, false); }

int OpenFileCount() {
  DWORD count = 0;
  ::GetProcessHandleCount(::GetCurrentProcess(), &count);
  return static_cast<int>(count);
}

bool MakeFifo(const std::filesystem::path&) { return false; }

bool ProtectFromRemoval(const std::filesystem::path& path, bool protect) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  const DWORD changed = protect ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~FILE_ATTRIBUTE_READONLY;
  return ::SetFileAttributesW(path.c_str(), changed) != 0;
}

unsigned PermissionBits(const std::filesystem::path& path) {
  return static_cast<unsigned>(std::filesystem::status(path).permissions() & std::filesystem::perms::mask);
}

bool OwnerOnly(const std::filesystem::path& path) {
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
  const std::wstring sddl(text);
  ::LocalFree(text);
  // "D:P(A;;FA;;;S-1-5-21-...)": protected, and a single entry.
  return sddl.starts_with(L"D:P") && sddl.find(L'(') == sddl.rfind(L'(') && sddl.find(L";;;S-") != std::wstring::npos;
}

void SetEnvironmentDefault(const char* name, const char* value) {
  if (std::getenv(name) == nullptr) ::_putenv_s(name, value);
}

int RunQuietly(const std::filesystem::path& program, const std::vector<std::filesystem::path>& arguments) {
  // Wide all through, so that Japanese names arrive whole; cmd.exe takes the
  // outer quotes off a line that starts with one.
  std::wstring command = L"\"\"" + std::filesystem::absolute(program).make_preferred().native() + L"\"";
  for (const auto& argument : arguments) command += L" \"" + argument.native() + L"\"";
  return ::_wsystem((command + L" >NUL 2>&1\"").c_str());
}

}  // namespace tegami::testing
