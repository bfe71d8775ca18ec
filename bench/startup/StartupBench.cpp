// Times Tegami's start beside a minimal Qt Widgets program with the same
// menus and a text box: from starting the program to its first painted
// window, and its peak memory until then, as the medians of alternate runs,
// and the median of the ratios of each pair of runs.
//
//   build/bench/tegami_startup_bench [RUNS]
//
// Both programs are built with bench/startup/FirstPaint.cpp, which ends them
// at their first paint. Runs on the offscreen platform unless QT_QPA_PLATFORM
// says otherwise.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
  double milliseconds;
  long peak_kib;
};

Run Start(const std::string& program) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) std::exit(2);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  const Clock::time_point start = Clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", program.c_str());
    std::exit(2);
  }
  ::close(pipe_ends[1]);
  char line[16] = {};
  const ssize_t got = ::read(pipe_ends[0], line, sizeof line - 1);
  const Clock::time_point painted = Clock::now();
  ::close(pipe_ends[0]);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  if (got <= 0 || std::string(line, static_cast<std::size_t>(got)) != "painted\n") {
    std::fprintf(stderr, "%s ended without painting\n", program.c_str());
    std::exit(2);
  }
  return {std::chrono::duration<double, std::milli>(painted - start).count(), usage.ru_maxrss};
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int runs = argc > 1 ? std::atoi(argv[1]) : 31;
  const std::filesystem::path folder = std::filesystem::canonical("/proc/self/exe").parent_path();
  const std::string tegami = (folder / "tegami_startup_probe").string();
  const std::string reference = (folder / "tegami_startup_reference").string();
  // Once each first, so that both start from warm caches.
  Start(tegami);
  Start(reference);
  std::vector<double> tegami_ms, reference_ms, ratios;
  std::vector<long> tegami_kib, reference_kib;
  for (int i = 0; i < runs; ++i) {
    const Run ours = Start(tegami);
    const Run theirs = Start(reference);
    tegami_ms.push_back(ours.milliseconds);
    tegami_kib.push_back(ours.peak_kib);
    reference_ms.push_back(theirs.milliseconds);
    reference_kib.push_back(theirs.peak_kib);
    ratios.push_back(ours.milliseconds / theirs.milliseconds);
  }
  const double ms = Median(tegami_ms), ref_ms = Median(reference_ms);
  const long kib = Median(tegami_kib), ref_kib = Median(reference_kib);
  std::printf("start to first paint, medians of %d runs each\n", runs);
  std::printf("  Tegami     %.1f ms, peak memory %ld KiB\n", ms, kib);
  std::printf("  reference  %.1f ms, peak memory %ld KiB\n", ref_ms, ref_kib);
  std::printf("  ratio      %.3fx time (goal 1.1x), %.3fx memory (goal 1.05x)\n", ms / ref_ms,
              static_cast<double>(kib) / static_cast<double>(ref_kib));
  // Each run beside the reference's run right after it, which a machine
  // whose load changes during the runs disturbs less.
  std::printf("  time ratio of each run to the reference's next to it: median %.3fx\n", Median(ratios));
  return 0;
}
