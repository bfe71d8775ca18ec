// tegami_crowded_folder_bench: the cost of a save in a folder of many files.
//
// A save must cost the same whatever else the folder holds: it finds the
// temporary file of a killed save by one name, not by listing the folder. The
// benchmark fills a folder with 100,000 files (and an empty folder beside it),
// then saves a 1 KB file there again and again, in turns with a plain save of
// the same bytes (write, fsync, rename), and prints the medians of their wall
// times and their ratio, the figure to compare: the goal is within 1.5.
//
// Usage: tegami_crowded_folder_bench [--files N] [--rounds R] [--in FOLDER]
// (FOLDER: where to make the benchmark's folders, by default the temporary
// folder; give one on the disk to be measured).

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "BenchSupport.h"
#include "system/FileReplace.h"

namespace {

using tegami::bench::BenchFolder;
using tegami::bench::Median;
using tegami::bench::PlainSave;

struct Figures {
  double save_ms;
  double plain_ms;
};

Figures Measure(const std::filesystem::path& folder, int rounds) {
  const std::string bytes(1024, 'm');
  const std::filesystem::path target = folder / "message.dtrs";
  const std::filesystem::path plain_target = folder / "plain.dtrs";
  const std::filesystem::path plain_temporary = folder / "plain.dtrs.tmp";
  std::vector<double> saves;
  std::vector<double> plain_saves;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    PlainSave(bytes, plain_temporary, plain_target);
    const auto middle = std::chrono::steady_clock::now();
    tegami::ReplaceFileAtomically(target, bytes);
    const auto end = std::chrono::steady_clock::now();
    plain_saves.push_back(std::chrono::duration<double, std::milli>(middle - start).count());
    saves.push_back(std::chrono::duration<double, std::milli>(end - middle).count());
  }
  return {Median(saves), Median(plain_saves)};
}

}  // namespace

int main(int argc, char** argv) {
  int files = 100000;
  int rounds = 200;
  std::filesystem::path parent = std::filesystem::temp_directory_path();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--files") {
      files = std::atoi(argv[i + 1]);
    } else if (option == "--rounds") {
      rounds = std::atoi(argv[i + 1]);
    } else if (option == "--in") {
      parent = argv[i + 1];
    } else {
      std::fprintf(stderr, "usage: %s [--files N] [--rounds R] [--in FOLDER]\n", argv[0]);
      return 2;
    }
  }

  const BenchFolder empty(parent);
  const BenchFolder crowded(parent);
  for (int i = 0; i < files; ++i) {
    const std::string name = (crowded.path() / ("f" + std::to_string(i))).string();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      std::perror("making the folder's files");
      return 2;
    }
    ::close(fd);
  }

  const Figures alone = Measure(empty.path(), rounds);
  const Figures among = Measure(crowded.path(), rounds);
  std::printf("in %s, 1 KB saves, medians of %d rounds:\n", parent.c_str(), rounds);
  std::printf("  folder of 0 other files:  save %.3f ms, write+fsync+rename %.3f ms, ratio %.2f\n", alone.save_ms,
              alone.plain_ms, alone.save_ms / alone.plain_ms);
  std::printf("  folder of %d files: save %.3f ms, write+fsync+rename %.3f ms, ratio %.2f\n", files, among.save_ms,
              among.plain_ms, among.save_ms / among.plain_ms);
  return 0;
}
