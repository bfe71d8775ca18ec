// Plays messages back in the real viewer on the real event loop and prints
// what the viewer's playback costs, each figure beside its reference:
//
//   build/bench/tegami_viewer_bench [--pacing | --long] [CHARACTERS]
//
// - Pacing: a one-line staff roll (203 frames) at 50, 20 and 5 ms a frame and
//   a 200-character typewriter display at 20 and 5 ms a step. The time from
//   the first frame that reaches the screen to the last one, against the
//   frames' count x the delay, and the processor time the process used
//   meanwhile, in per cent of one core (the median of several runs at 5 and
//   20 ms), beside a bare widget repainted as often.
// - Long messages: a message of CHARACTERS characters (1,000,000 unless
//   given) in lines of 40, and in one paragraph, in each effect. The time from the password's answer
//   to the first frame, and the longest stretch in which the window processed
//   no event (sampled by a zero-interval timer) from the first frame on, over
//   the first 100 frames or, for the plain display, until the whole text is
//   laid out.
// - Memory: the heap the viewer holds beyond the text itself once a plain
//   display of a 100,000-line message is laid out whole, per line.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codec/CipherDecode.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "system/NativePath.h"
#include "platform/PictureBox.h"
#include "system/ProgramDirectory.h"
#include "platform/ProgramEnd.h"
#include "platform/Prompts.h"
#include "viewer/OpenFile.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// The process's processor time, all threads, as the scheduler counts it.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

const std::u16string kPassword = u"bench";

// The open dialog answers one path, the password prompt the password, and
// notes when it answered; every other prompt is an error here.
class BenchPrompts : public tegami::Prompts {
 public:
  QString path;
  Clock::time_point answered;
  QString ChooseFile(const tegami::FileDialogRequest&) override { return path; }
  QString InputBox(QWidget*, const QString&, const QString&, bool) override {
    answered = Clock::now();
    return QString::fromStdU16String(kPassword);
  }
  void MessageBox(QWidget*, const QString& text, const QString&) override {
    std::fprintf(stderr, "unexpected message: %s\n", text.toUtf8().constData());
    std::exit(1);
  }
  bool ConfirmBox(QWidget*, const QString&, const QString&) override { return false; }
};

class Bench {
 public:
  explicit Bench(const std::filesystem::path& folder) : folder_(folder) {
    tegami::SetProgramDirectoryForTesting(folder);
    tegami::SetPrompts(&prompts_);
    main_window_.show();
  }
  ~Bench() { tegami::SetPrompts(nullptr); }

  QString WriteMessage(const std::string& name, const std::u16string& text, std::int32_t mode) const {
    tegami::MessageRecord record;
    tegami::LoadCodeTable(record);
    record.SavePath = tegami::PathText(folder_ / name);
    record.SourceText = text;
    record.SenderName = u"bench";
    record.DisplayMode = mode;
    record.DeleteMode = 2;
    record.PassWordValue = kPassword;
    tegami::EncodeMessageFile(record);
    return QString::fromStdU16String(record.SavePath);
  }

  void SetDelays(int typewriter, int roll) const {
    std::ofstream(folder_ / "設定", std::ios::binary) << ' ' << typewriter << " \r\n " << roll << " \r\n";
  }

  tegami::OpenFile& Viewer() { return viewer_; }
  BenchPrompts& Prompts() { return prompts_; }

  // Shows the viewer from the main loop, as the main window's menu does, and
  // returns when its load has returned.
  void Show(const QString& path) {
    prompts_.path = path;
    QTimer::singleShot(0, [this] {
      viewer_.ShowForm();
      QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    if (tegami::IsProgramEnding()) tegami::ResetProgramEndingForTesting();
    viewer_.UnloadForm();
  }

 private:
  std::filesystem::path folder_;
  BenchPrompts prompts_;
  tegami::Form main_window_{tegami::FormBorder::Sizable, 5055, 5925};
  tegami::OpenFile viewer_{main_window_};
};

// The frames of a playback as they reach the screen: the roll's viewport or
// the text surface repainting while the load runs. Ends the program at frame
// `stop_at` when that is not 0.
class FrameWatch : public QObject {
 public:
  // `stop_at` 0 watches the paints while the load runs, -1 all paints.
  FrameWatch(tegami::OpenFile& viewer, QWidget* surface, int stop_at)
      : viewer_(viewer), surface_(surface), stop_at_(stop_at) {
    surface_->installEventFilter(this);
  }
  ~FrameWatch() override { surface_->removeEventFilter(this); }

  int frames = 0;
  Clock::time_point first, last;
  double cpu_first = 0, cpu_last = 0;
  std::int32_t counter_first = 0, counter_last = 0;  // StepCounter at the first and the last frame

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint || (stop_at_ >= 0 && !viewer_.IsPlaying())) return false;
    last = Clock::now();
    cpu_last = CpuSeconds();
    counter_last = viewer_.StepCounter();
    if (frames++ == 0) {
      first = last;
      cpu_first = cpu_last;
      counter_first = counter_last;
    }
    if (stop_at_ > 0 && frames == stop_at_) {
      // Not from inside a paint: at the next event processing of the wait.
      QTimer::singleShot(0, [] { tegami::EndProgram(); });
    }
    return false;
  }

 private:
  tegami::OpenFile& viewer_;
  QWidget* surface_;
  int stop_at_;
};

// The longest time between two event processings after the first frame.
class StallWatch {
 public:
  explicit StallWatch(const FrameWatch& frames) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this, &frames] {
      const Clock::time_point now = Clock::now();
      if (running_ && frames.frames > 0) longest = std::max(longest, now - std::max(previous_, frames.first));
      previous_ = now;
      if (until && until()) timer_.stop();
    });
  }
  void Start(Clock::time_point from) {
    previous_ = from;
    running_ = true;
    timer_.start();
  }
  std::function<bool()> until;
  Clock::duration longest{};

 private:
  QTimer timer_;
  Clock::time_point previous_;
  bool running_ = false;
};

// The floor of any roll: a bare widget of the viewport's size repainted from
// an image of its size on a precise timer every `delay` ms, 203 times.
// Returns the processor time in per cent of one core.
double ReferenceRoll(int delay, const QSize& size) {
  class Surface : public QWidget {
   public:
    QImage image;
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      painter.drawImage(0, 0, image);
    }
  } surface;
  surface.resize(size);
  surface.image = QImage(size, QImage::Format_RGB32);
  surface.image.fill(Qt::white);
  surface.show();
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(delay);
  int frames = 0;
  Clock::time_point first;
  double cpu_first = 0;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    surface.repaint();
    if (frames++ == 0) {
      first = Clock::now();
      cpu_first = CpuSeconds();
    }
    if (frames == 203) QCoreApplication::exit(0);
  });
  timer.start();
  QCoreApplication::exec();
  const double wall = Seconds(Clock::now() - first);
  return 100.0 * (CpuSeconds() - cpu_first) / wall;
}

// The floor of any typewriter: a bare widget of the text surface's size that
// on a precise timer every `delay` ms draws the next character of `text`
// into its image and updates that character's box alone, a line break moving
// to the next line. Returns the processor time in per cent of one core.
double ReferenceTypewriter(int delay, const QSize& size, const QFont& font, const std::u16string& text) {
  class Surface : public QWidget {
   public:
    QImage image;
    void paintEvent(QPaintEvent* event) override {
      QPainter painter(this);
      painter.drawImage(event->rect(), image, event->rect());
    }
  } surface;
  surface.resize(size);
  surface.setAttribute(Qt::WA_OpaquePaintEvent);
  surface.image = QImage(size, QImage::Format_RGB32);
  surface.image.fill(Qt::white);
  surface.show();
  const QFontMetrics metrics(font);
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(delay);
  std::size_t p = 0;
  QPoint pen(4, 4);
  int steps = 0;
  Clock::time_point first;
  double cpu_first = 0;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (p >= text.size()) {
      QCoreApplication::exit(0);
      return;
    }
    if (text[p] == u'\r' && p + 1 < text.size() && text[p + 1] == u'\n') {
      pen = QPoint(4, pen.y() + metrics.lineSpacing());
      p += 2;
    } else {
      const QString character = QString(QChar(text[p++]));
      const int advance = metrics.horizontalAdvance(character);
      QPainter painter(&surface.image);
      painter.setFont(font);
      painter.setPen(Qt::black);
      painter.drawText(pen.x(), pen.y() + metrics.ascent(), character);
      painter.end();
      surface.update(pen.x(), pen.y(), advance + 1, metrics.lineSpacing());
      pen.rx() += advance;
    }
    if (steps++ == 0) {
      first = Clock::now();
      cpu_first = CpuSeconds();
    }
  });
  timer.start();
  QCoreApplication::exec();
  const double wall = Seconds(Clock::now() - first);
  return 100.0 * (CpuSeconds() - cpu_first) / wall;
}

std::u16string OneLine() { return u"スタッフロール"; }

std::u16string Characters(int count, int per_line) {
  const std::u16string pattern = u"手紙の本文は日本語で、Latin letters too. ";
  std::u16string text;
  text.reserve(count);
  int column = 0;
  while (static_cast<int>(text.size()) < count) {
    if (column == per_line - 2) {
      text += u"\r\n";
      column = 0;
      continue;
    }
    text += pattern[text.size() % pattern.size()];
    ++column;
  }
  text.resize(count);
  return text;
}

struct Paced {
  int frames;
  double wall, expected;
  double processor;  // per cent of one core
};

Paced Pacing(Bench& bench, std::int32_t mode, const std::u16string& text, int delay) {
  bench.SetDelays(delay, delay);
  const QString path = bench.WriteMessage("pacing.dtrs", text, mode);
  QWidget* surface = mode == 2 ? static_cast<QWidget*>(bench.Viewer().Staff) : bench.Viewer().PictureText;
  FrameWatch watch(bench.Viewer(), surface, 0);
  bench.Show(path);
  const double wall = Seconds(watch.last - watch.first);
  // The steps between the first and the last frame: a roll paints each
  // frame; a typewriter's counter grows by one a step, by two at a line
  // break, a step that paints nothing.
  int intervals = watch.frames - 1;
  if (mode == 1) {
    intervals = watch.counter_last - watch.counter_first;
    for (std::int32_t p = watch.counter_first; p + 1 < watch.counter_last; ++p) {
      if (text[p] == u'\r' && text[p + 1] == u'\n') --intervals;
    }
  }
  const double expected = intervals * delay / 1000.0;
  return {watch.frames, wall, expected, 100.0 * (watch.cpu_last - watch.cpu_first) / wall};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Runs the playback `runs` times, each beside its reference (the bare repaint
// loop for a roll, the minimal typewriter for a typewriter) in turns, and
// prints the worst pacing, the median processor times and the median of the
// runs' ratios.
void PacingRuns(Bench& bench, const char* effect, std::int32_t mode, const std::u16string& text, int delay, int runs) {
  double worst = 0;
  Paced last{};
  std::vector<double> ours, bare, ratios;
  for (int run = 0; run < runs; ++run) {
    const auto reference = [&] {
      return mode == 2 ? ReferenceRoll(delay, bench.Viewer().Staff->size())
                       : ReferenceTypewriter(delay, bench.Viewer().PictureText->size(),
                                             bench.Viewer().PictureText->font(), text);
    };
    double base = 0;
    if (run % 2 == 1) base = reference();
    last = Pacing(bench, mode, text, delay);
    if (run % 2 == 0) base = reference();
    worst = std::max(worst, last.wall / last.expected);
    ours.push_back(last.processor);
    bare.push_back(base);
    ratios.push_back(last.processor / base);
  }
  std::printf("  %-10s %2d ms: %4d frames, %.3f s against steps x delay %.3f s; at most %.4fx in %d runs; processor %.2f%% of one core,"
              " %s %.2f%%: %.3fx\n",
              effect, delay, last.frames, last.wall, last.expected, worst, runs, Median(ours),
              mode == 2 ? "bare repaint loop" : "minimal typewriter", Median(bare), Median(ratios));
  std::fflush(stdout);
}

// Shows the viewer with the message at `path` from the main loop, and runs
// `done` as soon as the window is up with its whole text laid out (a plain
// display lays out the rest of a long text after its load).
void ShowUntilLaidOut(Bench& bench, const QString& path, const std::function<void()>& done) {
  tegami::OpenFile& viewer = bench.Viewer();
  bench.Prompts().path = path;
  QTimer::singleShot(0, [&] { viewer.ShowForm(); });
  QTimer poll;
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (viewer.isVisible() && viewer.Layout().IsComplete()) {
      done();
      QCoreApplication::exit(0);
    }
  });
  poll.start();
  QCoreApplication::exec();
}

void LongMessage(Bench& bench, const char* effect, std::int32_t mode, const std::u16string& text) {
  bench.SetDelays(20, 20);
  const QString path = bench.WriteMessage("long.dtrs", text, mode);
  tegami::OpenFile& viewer = bench.Viewer();
  QWidget* surface = mode == 2 ? static_cast<QWidget*>(viewer.Staff) : viewer.PictureText;
  FrameWatch watch(viewer, surface, mode == 3 ? -1 : 100);
  StallWatch stalls(watch);
  if (mode == 3) stalls.until = [&viewer] { return viewer.Layout().IsComplete(); };
  // The watch starts when the password has been answered.
  QTimer start;
  start.setInterval(0);
  QObject::connect(&start, &QTimer::timeout, [&] {
    if (bench.Prompts().answered == Clock::time_point{}) return;
    start.stop();
    stalls.Start(bench.Prompts().answered);
  });
  bench.Prompts().answered = {};
  start.start();
  double laid_out = 0;
  if (mode == 3) {
    // The plain display ends its load at once; the rest is laid out after.
    ShowUntilLaidOut(bench, path, [&] { laid_out = Seconds(Clock::now() - bench.Prompts().answered); });
    viewer.UnloadForm();
  } else {
    bench.Show(path);
  }
  const double first = Seconds(watch.first - bench.Prompts().answered);
  std::printf("  %-11s first frame %.1f ms after the password (goal 10 ms); then at most %.1f ms without events (goal 16 ms)",
              effect, 1000 * first, 1000 * Seconds(stalls.longest));
  if (mode == 3) std::printf("; whole text laid out after %.3f s", laid_out);
  std::printf("\n");
}

void Memory(Bench& bench, int lines) {
  bench.SetDelays(0, 0);
  const std::u16string text = Characters(lines * 10, 10);
  const QString path = bench.WriteMessage("lines.dtrs", text, 3);
  tegami::OpenFile& viewer = bench.Viewer();
  // The record keeps the last message's text until the next load.
  bench.Show(bench.WriteMessage("empty.dtrs", u"", 3));
  const std::size_t before = mallinfo2().uordblks;
  std::size_t held = 0;
  int counted = 0;
  ShowUntilLaidOut(bench, path, [&] {
    held = mallinfo2().uordblks;
    counted = viewer.Layout().LineCount();
  });
  const double text_bytes = static_cast<double>(viewer.Record().DecodedText.size() * sizeof(char16_t));
  const double beyond = static_cast<double>(held - before) - text_bytes;
  viewer.UnloadForm();
  std::printf("  %d lines: heap held %.1f KiB, the text %.1f KiB, beyond the text %.1f bytes a line (goal 102)\n",
              counted, static_cast<double>(held - before) / 1024, text_bytes / 1024, beyond / counted);
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // --pacing: the pacing and processor figures only; --long: the long
  // messages and the memory only.
  const std::string_view only = argc > 1 && argv[1][0] == '-' ? argv[1] : "";
  const bool pacing_only = only == "--pacing", long_only = only == "--long";
  const int given = only.empty() ? 1 : 2;
  const int characters = argc > given ? std::atoi(argv[given]) : 1000000;
  QApplication application(argc, argv);
  tegami::PrepareApplication(application);

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tegami-viewer-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  {
    Bench bench(folder);
    std::printf("pacing: the time between the first and the last frame against frames x delay; processor time\n");
    std::printf("as the median of the runs, beside a bare widget repainted as often from an image of the viewport's size\n");
    for (const auto& [delay, runs] : {std::pair{50, 1}, std::pair{20, 3}, std::pair{5, 15}}) {
      if (!long_only) PacingRuns(bench, "staff roll", 2, OneLine(), delay, runs);
    }
    const std::u16string letters = Characters(200, 40);
    for (const auto& [delay, runs] : {std::pair{50, 1}, std::pair{20, 3}, std::pair{5, 9}}) {
      if (!long_only) PacingRuns(bench, "typewriter", 1, letters, delay, runs);
    }
    for (const int per_line : {40, characters + 2}) {
      if (pacing_only) break;
      if (per_line == 40) {
        std::printf("a message of %d characters in lines of 40\n", characters);
      } else {
        std::printf("a message of %d characters in one paragraph\n", characters);
      }
      const std::u16string text = Characters(characters, per_line);
      {
        // The reference: the whole text laid out before the first frame.
        const Clock::time_point start = Clock::now();
        tegami::TextLayout whole(QString::fromStdU16String(text), bench.Viewer().PictureText->font(), 300);
        whole.LayOutAll();
        std::printf("  reference   the whole text laid out at once: %.1f ms, %d lines\n",
                    1000 * Seconds(Clock::now() - start), whole.LineCount());
      }
      LongMessage(bench, "typewriter", 1, text);
      LongMessage(bench, "staff roll", 2, text);
      LongMessage(bench, "plain", 3, text);
    }

    if (!pacing_only) {
      // The plain display of four times as long a text: no stall over a frame.
      std::printf("a message of %d characters in lines of 40\n", 4 * characters);
      LongMessage(bench, "plain", 3, Characters(4 * characters, 40));

      std::printf("memory once laid out\n");
      Memory(bench, 100000);
    }
  }
  std::filesystem::remove_all(folder);
  return 0;
}
