#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tegami::testing {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // `name` is UTF-8 on every system.
  std::filesystem::path operator/(std::string_view name) const {
    return path_ / std::filesystem::path(std::u8string(name.begin(), name.end()));
  }
  std::filesystem::path operator/(std::u8string_view name) const { return path_ / std::filesystem::path(name); }

 private:
  std::filesystem::path path_;
};

// Makes `folder` the working folder while the object lives and gives the
// earlier one back when it goes, however the scope is left (a failed ASSERT
// included). Declare it after the TempDirectory it enters, so that it goes
// first: a folder that is some process's working folder cannot be removed
// on Windows.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& folder);
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::filesystem::path earlier_;
};

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

// The names in a folder, sorted; for checking that no temporary file stayed.
std::string ListFolder(const std::filesystem::path& folder);

}  // namespace tegami::testing
