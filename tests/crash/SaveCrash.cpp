// tegami_save_crash: kills saves at random moments and counts what they leave.
//
// A child process saves two different files over one path, one after the
// other, without end; the parent kills it (SIGKILL) after a random time of up
// to three saves and then looks at the folder. The file at the path must be
// absent (no save has finished yet) or one of the two files whole: anything
// else is a torn file. Any other name in the folder is a temporary file that
// the killed save left; the next save into the folder must remove it, so
// after a last, unkilled save the folder must hold the file alone.
//
// The moment of each kill is random by design: every moment must be safe, so
// the outcome does not depend on the timing, only the figures of where the
// kills landed do.
//
// Usage: tegami_save_crash [--kills N] [--seed S]
// Runs both ways of saving (an unnamed new file, and a named temporary file as
// on file systems without unnamed files) N times each; exit status 1 when any
// kill left a torn file or a file that the next save did not remove.

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "system/FileReplace_posix.h"
#include "support/TempDirectory.h"

namespace {

using tegami::posix::NewFile;

struct Figures {
  int kills = 0;
  int absent = 0;      // killed before the first save finished
  int first = 0;       // the path held the first file whole
  int second = 0;      // ... or the second
  int torn = 0;        // anything else
  int strays = 0;      // kills right after which a temporary file was in the folder
  int leftover = 0;    // temporary files still there after a last save
};

std::set<std::string> Names(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

[[noreturn]] void SaveForever(const std::filesystem::path& target, const std::string& a, const std::string& b,
                              NewFile way) {
  for (;;) {
    for (const std::string* contents : {&a, &b}) {
      try {
        tegami::posix::ReplaceFileAtomically(target, *contents, way);
      } catch (const std::exception& error) {
        std::fprintf(stderr, "save failed: %s\n", error.what());
        ::_exit(3);
      }
    }
  }
}

Figures Run(NewFile way, int kills, std::mt19937_64& random) {
  const tegami::testing::TempDirectory folder;
  const std::filesystem::path target = folder / "message.dtrs";
  // Two files of different lengths and bytes, so that a mixture shows.
  const std::string a(192 * 1024, 'a');
  std::string b(320 * 1024, 'b');
  for (std::size_t i = 0; i < b.size(); i += 4096) b[i] = '\n';

  // How long one save takes here, so that the kills spread over a few saves.
  const auto start = std::chrono::steady_clock::now();
  constexpr int kTimedSaves = 8;
  for (int i = 0; i < kTimedSaves; ++i) tegami::posix::ReplaceFileAtomically(target, i % 2 ? b : a, way);
  const auto save = (std::chrono::steady_clock::now() - start) / kTimedSaves;
  std::filesystem::remove(target);
  std::uniform_int_distribution<long long> delay(0, std::chrono::duration_cast<std::chrono::nanoseconds>(3 * save).count());

  Figures figures;
  for (int k = 0; k < kills; ++k) {
    const pid_t child = ::fork();
    if (child < 0) {
      std::perror("fork");
      std::exit(2);
    }
    if (child == 0) SaveForever(target, a, b, way);
    const long long wait = delay(random);
    const timespec pause{static_cast<time_t>(wait / 1000000000), static_cast<long>(wait % 1000000000)};
    ::nanosleep(&pause, nullptr);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFSIGNALED(status)) {
      std::fprintf(stderr, "the saving process ended by itself (status %d)\n", status);
      std::exit(2);
    }
    ++figures.kills;

    std::error_code error;
    if (!std::filesystem::exists(target, error)) {
      ++figures.absent;
    } else {
      const std::string now = tegami::testing::ReadFileBytes(target);
      if (now == a) {
        ++figures.first;
      } else if (now == b) {
        ++figures.second;
      } else {
        ++figures.torn;
      }
    }
    std::set<std::string> names = Names(folder.path());
    names.erase(target.filename());
    if (!names.empty()) ++figures.strays;
  }

  tegami::posix::ReplaceFileAtomically(target, a, way);
  std::set<std::string> names = Names(folder.path());
  names.erase(target.filename());
  figures.leftover = static_cast<int>(names.size());
  for (const auto& name : names) std::fprintf(stderr, "left over: %s\n", name.c_str());
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  int kills = 300;
  unsigned long long seed = 20261220;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--kills") {
      kills = std::atoi(argv[i + 1]);
    } else if (option == "--seed") {
      seed = std::strtoull(argv[i + 1], nullptr, 10);
    } else {
      std::fprintf(stderr, "usage: %s [--kills N] [--seed S]\n", argv[0]);
      return 2;
    }
  }
  std::mt19937_64 random(seed);
  bool sound = true;
  for (const auto& [way, name] : {std::pair{NewFile::kUnnamedWherePossible, "unnamed new file"},
                                  std::pair{NewFile::kNamed, "named temporary file"}}) {
    const Figures f = Run(way, kills, random);
    std::printf(
        "%s: %d kills; the path held the first file %d times, the second %d, nothing yet %d; "
        "torn files %d; temporary files right after a kill %d; left over after the next save %d\n",
        name, f.kills, f.first, f.second, f.absent, f.torn, f.strays, f.leftover);
    sound = sound && f.torn == 0 && f.leftover == 0 && f.first + f.second + f.absent == f.kills;
  }
  return sound ? 0 : 1;
}
