/*
 * Gives tests scratch folders, a scoped working folder and whole-file reading and writing.
 * Failures in setting up or in file access throw, so a test does not go on with wrong data, while
 * the destructors drop errors, since an exception leaving one would end the process.
 */
#include "support/TempDirectory.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <vector>

namespace tegami::testing {

TempDirectory::TempDirectory() {
  // create_directory is false for a folder that is already there: a name
  // nobody else has taken, as mkdtemp would make, on every system.
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path parent = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = parent / ("tegami-test-" + std::to_string(random() % 1000000000000u));
    // Only a taken name leads to another attempt; a parent that cannot be written to throws here
    // at once.
    if (std::filesystem::create_directory(candidate)) {
      path_ = std::move(candidate);
      return;
    }
  }
  throw std::runtime_error("no temporary folder could be made");
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// The earlier folder is noted before the change. If the change throws, no destructor runs, and
// none is needed.
WorkingFolder::WorkingFolder(const std::filesystem::path& folder) : earlier_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

WorkingFolder::~WorkingFolder() {
  std::error_code ignored;
  std::filesystem::current_path(earlier_, ignored);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  // Binary, so that Windows does not turn CR LF into LF.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ListFolder(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // The iterator promises no order; sorted, the files b and a always give "a b", and an empty
  // folder gives "".
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const auto& name : names) joined += (joined.empty() ? "" : " ") + name;
  return joined;
}

}  // namespace tegami::testing
