// Plays staff rolls in the real viewer on the real event loop, at 20 ms a
// frame, and prints the processor time the process used against the wall
// time, and the roll's time against frames x 20 ms.
//
//   build/bench/tegami_viewer_bench [LONG_LINES]
//
// First a one-line message, whose roll is the shortest there is (203 frames);
// then the first 201 frames of a message of LONG_LINES lines (10000 unless
// given), to show that a long text costs no more per frame and no more memory.
// Each roll is timed from its first frame that reaches the screen, so the
// number of frame waits reported may be a few below the frame count.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <sys/resource.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "codec/CipherDecode.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/NativePath.h"
#include "platform/ProgramDirectory.h"
#include "platform/ProgramEnd.h"
#include "platform/Prompts.h"
#include "viewer/OpenFile.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDelay = 20;

// The open dialog answers one path; every other prompt is an error here.
class BenchPrompts : public tegami::Prompts {
 public:
  QString path;
  QString ChooseFile(const tegami::FileDialogRequest&) override { return path; }
  QString InputBox(QWidget*, const QString&, const QString&, bool) override { return {}; }
  void MessageBox(QWidget*, const QString& text, const QString&) override {
    std::fprintf(stderr, "unexpected message: %s\n", text.toUtf8().constData());
    std::exit(1);
  }
  bool ConfirmBox(QWidget*, const QString&, const QString&) override { return false; }
};

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long MaxResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

QString WriteMessage(const std::filesystem::path& folder, const std::string& name, const std::u16string& text) {
  tegami::MessageRecord record;
  tegami::LoadCodeTable(record);
  record.SavePath = tegami::PathText(folder / name);
  record.SourceText = text;
  record.SenderName = u"bench";
  record.DisplayMode = 2;
  record.DeleteMode = 2;
  tegami::EncodeMessageFile(record);
  return QString::fromStdU16String(record.SavePath);
}

std::u16string Lines(int count) {
  std::u16string text;
  for (int i = 1; i <= count; ++i) {
    if (i > 1) text += u"\r\n";
    text += u"スタッフロールの行 ";
    const std::string number = std::to_string(i);
    text.append(number.begin(), number.end());
  }
  return text;
}

struct Result {
  double setup = 0;  // from the showing to the first frame: decoding, layout
  int waits = 0;     // frame waits between the first frame and the end
  double wall = 0;   // of those waits
  double cpu = 0;
  long rss_before = 0;
  long rss_after = 0;
};

// Times the roll from its first frame on, as the viewport repaints, and ends
// the program at the repaint of frame `stop_at` when that is not 0.
class FrameWatch : public QObject {
 public:
  FrameWatch(tegami::OpenFile& viewer, Result& result, int stop_at)
      : viewer_(viewer), result_(result), stop_at_(stop_at) {
    viewer_.Staff->installEventFilter(this);
  }
  ~FrameWatch() override { viewer_.Staff->removeEventFilter(this); }

  void Started() { shown_ = Clock::now(); }
  int FirstFrame() const { return first_frame_; }
  // At the end of the roll or of the frame it stops at: `waits` frame waits
  // lie behind since the first frame.
  void Measure(int waits) {
    result_.cpu = CpuSeconds() - cpu_first_;
    result_.wall = std::chrono::duration<double>(Clock::now() - first_).count();
    result_.waits = waits;
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint || !viewer_.IsPlaying() || !viewer_.ScrollEnd()) return false;
    // During a frame's repaint StepCounter still holds the frame before.
    const int frame = 152 - viewer_.StepCounter();
    // The window may be exposed a few frames late: time from the first
    // frame that reaches the screen.
    if (!timing_) {
      timing_ = true;
      first_frame_ = frame;
      first_ = Clock::now();
      cpu_first_ = CpuSeconds();
      result_.setup = std::chrono::duration<double>(first_ - shown_).count();
    }
    if (stop_at_ > 0 && frame == stop_at_ && !stopped_) {
      stopped_ = true;
      Measure(frame - first_frame_);
      // Not from inside a paint: at the next event processing of the wait.
      QTimer::singleShot(0, [] { tegami::EndProgram(); });
    }
    return false;
  }

 private:
  tegami::OpenFile& viewer_;
  Result& result_;
  int stop_at_;
  bool timing_ = false;
  int first_frame_ = 0;
  bool stopped_ = false;
  Clock::time_point shown_, first_;
  double cpu_first_ = 0;
};

// Shows the viewer from the main loop, as the main window's menu does.
Result Play(tegami::OpenFile& viewer, BenchPrompts& prompts, const QString& path, int stop_at) {
  prompts.path = path;
  Result result;
  result.rss_before = MaxResidentKilobytes();
  FrameWatch watch(viewer, result, stop_at);
  QTimer::singleShot(0, [&] {
    watch.Started();
    viewer.ShowForm();
    if (stop_at == 0) watch.Measure(151 - viewer.StepCounter() - watch.FirstFrame() + 1);
    QCoreApplication::exit(0);
  });
  QCoreApplication::exec();
  result.rss_after = MaxResidentKilobytes();
  return result;
}

void Report(const std::string& name, const Result& result) {
  const double expected = result.waits * kDelay / 1000.0;
  std::printf("%s\n", name.c_str());
  std::printf("  before the first frame  %.3f s (decoding, layout)\n", result.setup);
  std::printf("  roll time               %.3f s for %d frame waits against %d x %d ms = %.3f s (%+.2f%%, %.3f ms a frame)\n",
              result.wall, result.waits, result.waits, kDelay, expected, 100.0 * (result.wall - expected) / expected,
              1000.0 * result.wall / result.waits);
  std::printf("  processor time          %.3f s of %.3f s wall = %.2f%% of one core\n", result.cpu, result.wall,
              100.0 * result.cpu / result.wall);
  std::printf("  peak memory             %ld KiB before, %ld KiB after\n", result.rss_before, result.rss_after);
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int long_lines = argc > 1 ? std::atoi(argv[1]) : 10000;
  QApplication application(argc, argv);
  tegami::PrepareApplication(application);

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tegami-viewer-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "設定", std::ios::binary) << " 20 \r\n 20 \r\n";
  tegami::SetProgramDirectoryForTesting(folder);

  BenchPrompts prompts;
  tegami::SetPrompts(&prompts);
  tegami::Form main_window(tegami::FormBorder::Sizable, 5055, 5925);
  main_window.show();
  tegami::OpenFile viewer(main_window);

  const Result shortest = Play(viewer, prompts, WriteMessage(folder, "short.dtrs", u"スタッフロール"), 0);
  Report("one-line message, the whole roll", shortest);
  viewer.UnloadForm();

  const Result tall = Play(viewer, prompts, WriteMessage(folder, "long.dtrs", Lines(long_lines)), 201);
  Report(std::to_string(long_lines) + "-line message, its first 201 frames", tall);

  tegami::SetPrompts(nullptr);
  std::filesystem::remove_all(folder);
  return 0;
}
