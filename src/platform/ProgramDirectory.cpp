/*
 * Finds the folder of the running executable, unless another folder was set in its place.
 */
#include "platform/ProgramDirectory.h"

#include <system_error>

namespace tegami {
namespace {

// A function's static is built at first use, so no caller can come too early.
std::filesystem::path& OverriddenFolder() {
  static std::filesystem::path folder;
  return folder;
}

}  // namespace

std::filesystem::path ProgramDirectory() {
  if (!OverriddenFolder().empty()) return OverriddenFolder();
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without /proc the working directory stands in.
  if (error) return std::filesystem::current_path();
  return executable.parent_path();
}

void SetProgramDirectoryForTesting(const std::filesystem::path& folder) { OverriddenFolder() = folder; }

}  // namespace tegami
