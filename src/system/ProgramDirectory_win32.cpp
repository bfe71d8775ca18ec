#include "system/ProgramDirectory.h"

#include <windows.h>

#include <string>

namespace tegami {

std::filesystem::path ExecutableDirectory() {
  // The wide name, whatever its length: a name longer than the buffer comes
  // back cut off, with ERROR_INSUFFICIENT_BUFFER.
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return std::filesystem::current_path();
    if (length < name.size()) {
      name.resize(length);
      return std::filesystem::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

}  // namespace tegami
