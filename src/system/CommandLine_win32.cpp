#include "system/CommandLine.h"

#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <memory>
#include <string>
#include <utility>

namespace tegami {
namespace {

struct LocalMemoryFree {
  void operator()(wchar_t** memory) const { ::LocalFree(memory); }
};

// The wide command line's arguments after the program's own name; none when
// the system cannot split it. The system's array is freed on every way out,
// a failure to copy from it too.
std::vector<std::wstring> WideArguments() {
  int count = 0;
  const std::unique_ptr<wchar_t*, LocalMemoryFree> wide(::CommandLineToArgvW(::GetCommandLineW(), &count));
  if (wide == nullptr) return {};
  std::vector<std::wstring> arguments;
  for (int i = 1; i < count; ++i) arguments.emplace_back(wide.get()[i]);
  return arguments;
}

}  // namespace

std::vector<std::u16string> CommandLineArguments(int, char**) {
  std::vector<std::u16string> arguments;
  for (const std::wstring& argument : WideArguments()) arguments.emplace_back(argument.begin(), argument.end());
  return arguments;
}

std::vector<std::filesystem::path> CommandLinePaths(int, char**) {
  std::vector<std::filesystem::path> paths;
  for (std::wstring& argument : WideArguments()) paths.emplace_back(std::move(argument));
  return paths;
}

}  // namespace tegami
