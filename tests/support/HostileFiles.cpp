/*
 * Lists things that can stand at a path where a reader expects an ordinary small file. Each entry
 * pairs a label with a function that the caller runs later on a path of its choice, and dangling
 * links carry an extra true.
 */
#include "support/HostileFiles.h"

#include <stdexcept>

#include "support/SystemSupport.h"
#include "support/TempDirectory.h"

namespace tegami::testing {
namespace {

void MakeFifoOrThrow(const std::filesystem::path& path) {
  if (!MakeFifo(path)) throw std::runtime_error("mkfifo failed: " + path.string());
}

std::filesystem::path Beside(const std::filesystem::path& path, const char* name) {
  return path.parent_path() / name;
}

}  // namespace

std::vector<HostileFile> HostileFiles(const std::string& oversized_contents) {
  std::vector<HostileFile> files;
  // Windows has no FIFOs and no /dev; wine makes no symbolic links.
  if (!IsWindows()) {
    files.push_back({"FIFO", MakeFifoOrThrow});
    files.push_back({"link to a FIFO", [](const std::filesystem::path& path) {
                       MakeFifoOrThrow(Beside(path, "fifo"));
                       // A relative target resolves against the link's own folder, so "fifo" finds
                       // the one just made beside it.
                       std::filesystem::create_symlink("fifo", path);
                     }});
    // This device never reaches an end of file, so a read without a size bound would not return.
    files.push_back({"link to /dev/zero",
                     [](const std::filesystem::path& path) { std::filesystem::create_symlink("/dev/zero", path); }});
    files.push_back({"link to /dev/urandom",
                     [](const std::filesystem::path& path) { std::filesystem::create_symlink("/dev/urandom", path); }});
  }
  if (CanMakeSymbolicLinks()) {
    files.push_back({"dangling link",
                     [](const std::filesystem::path& path) {
                       // The folder "gone" is not created, so opening the link for writing could
                       // not create the target either.
                       std::filesystem::create_symlink(Beside(path, "gone") / "target", path);
                     },
                     true});
    // Into a folder that is there: a reader that took the link for a missing
    // file would write through it and create its target.
    files.push_back({"dangling link into a folder that exists",
                     [](const std::filesystem::path& path) { std::filesystem::create_symlink("gone-target", path); },
                     true});
  }
  files.push_back({"folder", [](const std::filesystem::path& path) { std::filesystem::create_directory(path); }});
  // The contents are captured by value because the function runs after HostileFiles has returned,
  // when a temporary argument may be gone.
  files.push_back({"oversized file",
                   [oversized_contents](const std::filesystem::path& path) { WriteFileBytes(path, oversized_contents); }});
  return files;
}

}  // namespace tegami::testing
