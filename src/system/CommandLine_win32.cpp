#include "system/CommandLine.h"

#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

namespace tegami {

std::vector<std::u16string> CommandLineArguments(int, char**) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::u16string> arguments;
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) {
    const std::wstring argument(wide[i]);
    arguments.emplace_back(argument.begin(), argument.end());
  }
  ::LocalFree(wide);
  return arguments;
}

std::vector<std::filesystem::path> CommandLinePaths(int, char**) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::filesystem::path> paths;
  if (wide == nullptr) return paths;
  for (int i = 1; i < count; ++i) paths.emplace_back(std::wstring(wide[i]));
  ::LocalFree(wide);
  return paths;
}

}  // namespace tegami
