/*
 * Answers with a folder kept in a function-local static while that is non-empty, and otherwise
 * asks ExecutableDirectory afresh at each call.
 */
#include "system/ProgramDirectory.h"

namespace tegami {
namespace {

std::filesystem::path& OverriddenFolder() {
  static std::filesystem::path folder;
  return folder;
}

}  // namespace

std::filesystem::path ProgramDirectory() {
  if (!OverriddenFolder().empty()) return OverriddenFolder();
  return ExecutableDirectory();
}

void SetProgramDirectoryForTesting(const std::filesystem::path& folder) { OverriddenFolder() = folder; }

}  // namespace tegami
