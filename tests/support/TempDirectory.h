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

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

// The names in a folder, sorted; for checking that no temporary file stayed.
std::string ListFolder(const std::filesystem::path& folder);

}  // namespace tegami::testing
