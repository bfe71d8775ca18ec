#include "system/SettingsDirectory.h"

#include <random>
#include <string>
#include <system_error>

#include "system/ProgramDirectory.h"

namespace tegami {
namespace {

std::filesystem::path& UserConfigFolder() {
  static std::filesystem::path folder;
  return folder;
}

}  // namespace

bool CanCreateFilesIn(const std::filesystem::path& folder) {
  std::random_device random;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::filesystem::path trial = folder / (".tegami-write-test-" + std::to_string(random()));
    std::error_code error;
    if (std::filesystem::create_directory(trial, error)) {
      std::filesystem::remove(trial, error);
      return true;
    }
    // Not created without an error: the name was taken; try another one.
    if (error) return false;
  }
  return false;
}

std::filesystem::path SettingsDirectory() {
  const std::filesystem::path program = ProgramDirectory();
  const std::filesystem::path& config = UserConfigFolder();
  if (config.empty() || CanCreateFilesIn(program)) return program;
  std::error_code error;
  if (std::filesystem::create_directories(config, error)) {
    // It may come to hold the key file.
    std::filesystem::permissions(config, std::filesystem::perms::owner_all, error);
  }
  // A folder that cannot be made shows up when the file is written, with its
  // path and the reason.
  return config;
}

void SetUserConfigDirectory(const std::filesystem::path& folder) { UserConfigFolder() = folder; }

}  // namespace tegami
