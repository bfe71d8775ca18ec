#pragma once

// Shared by the benchmarks: their scratch folder, the plain save that the
// program's saves are measured against, and the median of a run's times.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace tegami::bench {

// A folder for a benchmark's files in `parent`, removed at the end; the
// benchmark stops if it cannot be made.
class BenchFolder {
 public:
  explicit BenchFolder(const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
    std::string pattern = (parent / "tegami-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(2);
    }
    path_ = pattern;
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A plain save of `bytes`: write, fsync, rename; no folder flush, no
// permission bits, no checks. The benchmark stops if it fails.
inline void PlainSave(const std::string& bytes, const std::filesystem::path& temporary,
                      const std::filesystem::path& target) {
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0 ||
      ::close(fd) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0) {
    std::perror("plain save");
    std::exit(2);
  }
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace tegami::bench
