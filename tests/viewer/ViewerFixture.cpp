/*
 * Plays message files in the viewer under a test's control. WriteMessage encodes a message into a
 * temporary folder, and Open queues its path as the file prompt's answer before showing the
 * viewer. While the viewer waits, WaitObserver's timer moves the fake clock and records the step
 * counter, and Open returns those records. Settings must be written before Open.
 */
#include "ViewerFixture.h"

#include <QImage>

#include "codec/CipherDecode.h"
#include "system/NativePath.h"
#include "system/ProgramDirectory.h"
#include "platform/ProgramEnd.h"

namespace tegami::testing {

std::u16string Lines(int count, std::u16string_view stem) {
  std::u16string text;
  for (int i = 1; i <= count; ++i) {
    if (i > 1) text += u"\r\n";
    text += stem;
    const std::string number = std::to_string(i);
    text.append(number.begin(), number.end());
  }
  return text;
}

// Both ends are included: from 2 to -1 gives 2, 1, 0, -1. A start below the end gives an empty
// list.
std::vector<std::int32_t> Countdown(std::int32_t from, std::int32_t to) {
  std::vector<std::int32_t> values;
  for (std::int32_t y = from; y >= to; --y) values.push_back(y);
  return values;
}

WaitObserver::WaitObserver(const OpenFile& viewer, FakeClock& clock, std::uint32_t step) {
  timer_.setInterval(0);
  // The callback keeps references, so the viewer and the clock must outlive the observer.
  QObject::connect(&timer_, &QTimer::timeout, [this, &viewer, &clock, step] {
    clock.Advance(step);
    counters.push_back(viewer.StepCounter());
    // Ticks count from 1. The callback is looked up at each tick, so Open can set it after
    // construction, before events are processed.
    if (each) each(static_cast<int>(counters.size()));
  });
  timer_.start();
}

WaitObserver::~WaitObserver() { timer_.stop(); }

ViewerTest::ViewerTest() {
  SetProgramDirectoryForTesting(program.path());
  main.SetViewer(&viewer);
  main.ShowForm();
}

ViewerTest::~ViewerTest() {
  // The ending flag outlives the fixture and would otherwise stop the next test's waits.
  if (IsProgramEnding()) ResetProgramEndingForTesting();
  SetProgramDirectoryForTesting({});
}

// The first number is the typewriter's delay, the second the staff roll's. Open leaves the clock
// still by default, so a wait with a positive delay would not end.
void ViewerTest::UseZeroDelays() { WriteFileBytes(SettingsPath(), " 0 \r\n 0 \r\n"); }

std::filesystem::path ViewerTest::SettingsPath() const { return program / u8"設定"; }

QString ViewerTest::WriteMessage(const Message& message, const std::string& name) const {
  MessageRecord key;
  LoadCodeTable(key);
  return WriteMessage(key, message, name);
}

QString ViewerTest::WriteMessage(const MessageRecord& key, const Message& message, const std::string& name) const {
  MessageRecord record = key;
  record.SavePath = PathText(files / name);
  record.SourceText = message.text;
  record.SenderName = message.sender;
  record.DisplayMode = message.display_mode;
  record.DeleteMode = message.delete_mode;
  record.PassWordValue = message.password;
  EncodeMessageFile(record);
  return QString::fromStdU16String(record.SavePath);
}

std::vector<std::int32_t> ViewerTest::Open(const QString& path, std::function<void(int)> each,
                                           std::uint32_t clock_step) {
  prompts.AnswerFile(path);
  WaitObserver observer(viewer, clock, clock_step);
  observer.each = std::move(each);
  viewer.ShowForm();
  return observer.counters;
}

int ViewerTest::CountOther(const QImage& image, const QRect& rect, QColor color) {
  const QRgb wanted = color.rgb();
  int count = 0;
  const QRect inside = rect.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      // The mask drops alpha, so only red, green and blue are compared.
      if ((image.pixel(x, y) & 0xFFFFFFu) != (wanted & 0xFFFFFFu)) ++count;
    }
  }
  return count;
}

}  // namespace tegami::testing
