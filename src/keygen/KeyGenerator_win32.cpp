/*
 * Supplies random bytes from the system's generator and creates a file that only the current user
 * is granted access to. The creation first turns the user's SID into an access list and that into
 * a security descriptor, which is handed over with the new file's name. A failure at any of these
 * steps throws, and one after the file exists also deletes it.
 */
#include "keygen/KeyGenerator.h"

#include <windows.h>
// windows.h first: these need its types.
#include <bcrypt.h>
#include <sddl.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/FileError.h"
#include "platform/SystemError.h"
#include "platform/WindowsError.h"

namespace tegami {
namespace {

struct LocalFreeDeleter {
  void operator()(void* memory) const { ::LocalFree(memory); }
};

// "D:P(A;;FA;;;S-1-5-21-...)": a protected access list with one entry, full
// access for the user this program runs as. Empty when the user cannot be told.
std::wstring OwnerOnlyAccessList() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  // The call without a buffer fails but stores the size needed, which the second call then fills.
  // A size still 0 skips that second call and gives the empty result.
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  auto buffer = std::make_unique<unsigned char[]>(size);
  const BOOL got = size > 0 && ::GetTokenInformation(token, TokenUser, buffer.get(), size, &size);
  ::CloseHandle(token);
  if (!got) return {};
  wchar_t* sid_text = nullptr;
  if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &sid_text)) return {};
  const std::unique_ptr<void, LocalFreeDeleter> sid_owner(sid_text);
  return L"D:P(A;;FA;;;" + std::wstring(sid_text) + L")";
}

}  // namespace

void SystemRandomBytes(std::span<unsigned char> bytes) {
  while (!bytes.empty()) {
    // The count is a ULONG, so a span of 2^30 + 5 bytes takes two calls, the second for 5.
    const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), 1u << 30));
    const NTSTATUS status = ::BCryptGenRandom(nullptr, bytes.data(), chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) {
      throw std::runtime_error("乱数が得られません（BCryptGenRandom 0x" + std::to_string(static_cast<unsigned long>(status)) + "）");
    }
    bytes = bytes.subspan(chunk);
  }
}

void CreatePrivateFile(const std::filesystem::path& path, std::string_view contents) {
  constexpr const char* kCannotCreate = "作れません";
  const std::wstring access_list = OwnerOnlyAccessList();
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (access_list.empty() ||
      !::ConvertStringSecurityDescriptorToSecurityDescriptorW(access_list.c_str(), SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
    throw MakeFileError(path, kCannotCreate, LastErrorAsErrno());
  }
  const std::unique_ptr<void, LocalFreeDeleter> descriptor_owner(descriptor);
  // The access list applies from the moment the file is created, so it never stands there with the
  // folder's inherited access. The descriptor must stay allocated until CreateFileW returns.
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  // CREATE_NEW: never an existing file, and never through a symbolic link.
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw MakeFileError(path, kCannotCreate, LastErrorAsErrno());
  int error = 0;
  while (error == 0 && !contents.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(contents.size(), 1u << 30));
    if (!::WriteFile(file, contents.data(), chunk, &written, nullptr)) {
      error = LastErrorAsErrno();
    } else {
      contents.remove_prefix(written);
    }
  }
  if (error == 0 && !::FlushFileBuffers(file)) error = LastErrorAsErrno();
  // Closing comes before the deletion below: the file was opened with no sharing, so DeleteFileW
  // would fail while this handle is open.
  if (!::CloseHandle(file) && error == 0) error = LastErrorAsErrno();
  if (error != 0) {
    ::DeleteFileW(path.c_str());
    throw MakeFileError(path, kCannotCreate, error);
  }
}

}  // namespace tegami
