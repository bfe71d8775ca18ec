/*
 * Takes the parent of the path that the /proc/self/exe link names; the fallback, current_path(),
 * may itself throw.
 */
#include "system/ProgramDirectory.h"

#include <system_error>

namespace tegami {

std::filesystem::path ExecutableDirectory() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path();
  return executable.parent_path();
}

}  // namespace tegami
