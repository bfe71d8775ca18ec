#include "support/HostileFiles.h"

#include <sys/stat.h>

#include <stdexcept>

#include "support/TempDirectory.h"

namespace tegami::testing {
namespace {

void MakeFifo(const std::filesystem::path& path) {
  if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed: " + path.string());
}

std::filesystem::path Beside(const std::filesystem::path& path, const char* name) {
  return path.parent_path() / name;
}

}  // namespace

std::vector<HostileFile> HostileFiles(const std::string& oversized_contents) {
  return {
      {"FIFO", MakeFifo},
      {"link to a FIFO",
       [](const std::filesystem::path& path) {
         MakeFifo(Beside(path, "fifo"));
         std::filesystem::create_symlink("fifo", path);
       }},
      {"link to /dev/zero", [](const std::filesystem::path& path) { std::filesystem::create_symlink("/dev/zero", path); }},
      {"link to /dev/urandom",
       [](const std::filesystem::path& path) { std::filesystem::create_symlink("/dev/urandom", path); }},
      {"dangling link",
       [](const std::filesystem::path& path) { std::filesystem::create_symlink(Beside(path, "gone") / "target", path); },
       true},
      {"folder", [](const std::filesystem::path& path) { std::filesystem::create_directory(path); }},
      {"oversized file",
       [oversized_contents](const std::filesystem::path& path) { WriteFileBytes(path, oversized_contents); }},
  };
}

}  // namespace tegami::testing
