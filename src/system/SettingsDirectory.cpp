#include "system/SettingsDirectory.h"

#include <random>
#include <string>
#include <system_error>

#include "system/NativePath.h"
#include "system/ProgramDirectory.h"

namespace tegami {
namespace {

std::filesystem::path& UserConfigFolder() {
  static std::filesystem::path folder;
  return folder;
}

// Whether this process can create a file in `folder` now: a trial folder is
// made there and removed again, so that permissions, access control lists and
// read-only mounts all answer as they would for the real file.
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

// Whether kSystemWideInstallMarker stands in ProgramDirectory().
bool IsSystemWideInstall() {
  std::error_code error;
  return std::filesystem::is_regular_file(ProgramDirectory() / NativePath(kSystemWideInstallMarker), error);
}

// Whether the program keeps both files in its own folder only.
bool UsesProgramFolderOnly() {
  if (UserConfigFolder().empty()) return true;
  return !IsSystemWideInstall() && CanCreateFilesIn(ProgramDirectory());
}

// Whether anything stands at `path`: a file, a folder, a link (whose target
// may be gone). Nothing stands there when the name or a folder on the way is
// missing, or when a file stands on the way (a C that is not a folder). Any
// other answer (no permission to look) counts as something, so that reading
// it reports the reason instead of passing over a file that may be there.
bool StandsAt(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path, error);
  if (!error) return status.type() != std::filesystem::file_type::not_found;
  return error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory;
}

std::optional<std::filesystem::path> FileInUse(std::u16string_view name) {
  const std::filesystem::path in_program = ProgramDirectory() / NativePath(name);
  if (UsesProgramFolderOnly()) {
    if (StandsAt(in_program)) return in_program;
    return std::nullopt;
  }
  const std::filesystem::path own = UserConfigFolder() / NativePath(name);
  if (StandsAt(own)) return own;
  if (StandsAt(in_program)) return in_program;
  return std::nullopt;
}

}  // namespace

std::filesystem::path SettingsDirectory() {
  return UsesProgramFolderOnly() ? ProgramDirectory() : UserConfigFolder();
}

std::optional<std::filesystem::path> SettingsFileInUse() { return FileInUse(kSettingsFileName); }

std::filesystem::path SettingsFileToWrite() { return SettingsDirectory() / NativePath(kSettingsFileName); }

std::optional<std::filesystem::path> KeyFileInUse() { return FileInUse(kKeyFileName); }

std::filesystem::path KeyFileToWrite() { return SettingsDirectory() / NativePath(kKeyFileName); }

void MakeSettingsDirectory() {
  if (UsesProgramFolderOnly()) return;
  std::error_code error;
  if (std::filesystem::create_directories(UserConfigFolder(), error)) {
    std::filesystem::permissions(UserConfigFolder(), std::filesystem::perms::owner_all, error);
  }
}

void SetUserConfigDirectory(const std::filesystem::path& folder) { UserConfigFolder() = folder; }

}  // namespace tegami
