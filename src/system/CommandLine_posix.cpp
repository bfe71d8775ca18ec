/*
 * Copies the arguments from index 1 on, as text converted from UTF-8 or as paths from the bytes
 * themselves; without arguments both lists are empty.
 */
#include "system/CommandLine.h"

#include "system/NativePath.h"

namespace tegami {

std::vector<std::u16string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(FromUtf8(argv[i]));
  return arguments;
}

std::vector<std::filesystem::path> CommandLinePaths(int argc, char** argv) {
  std::vector<std::filesystem::path> paths;
  for (int i = 1; i < argc; ++i) paths.emplace_back(argv[i]);
  return paths;
}

}  // namespace tegami
