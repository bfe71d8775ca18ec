#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "codec/CipherDecode.h"
#include "composer/FormMain.h"
#include "support/FakeClock.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDirectory.h"
#include "viewer/OpenFile.h"

// Failed checks print the text itself.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace tegami::testing {

// What a message file holds: by default a plain display (3), kept (2), from
// u8"差出人", without a password.
struct Message {
  explicit Message(std::u16string message_text) : text(std::move(message_text)) {}
  Message& Mode(std::int32_t mode) { display_mode = mode; return *this; }
  Message& Erase() { delete_mode = 1; return *this; }
  Message& Password(std::u16string value) { password = std::move(value); return *this; }
  Message& From(std::u16string name) { sender = std::move(name); return *this; }

  std::u16string text;
  std::u16string sender = u"差出人";
  std::int32_t display_mode = 3;
  std::int32_t delete_mode = 2;
  std::u16string password;
};

// Lines "行1", "行2"... (or of another stem), joined by line breaks.
std::u16string Lines(int count, std::u16string_view stem = u"行");

// The staff roll's positions from `from` down to `to`, one per frame.
std::vector<std::int32_t> Countdown(std::int32_t from, std::int32_t to);

// Event processing inside the viewer's waits, observed: a zero-interval timer
// that fires once each time the wait processes events, advances the fake
// clock by `step` milliseconds and records the viewer's StepCounter, then
// runs `each` (which may click windows, close the viewer or end the program).
class WaitObserver {
 public:
  WaitObserver(const OpenFile& viewer, FakeClock& clock, std::uint32_t step);
  ~WaitObserver();

  std::vector<std::int32_t> counters;  // StepCounter at each event processing
  std::function<void(int tick)> each;

 private:
  QTimer timer_;
};

// The viewer beside the main window, with the program's folder (settings
// file, key file) and the message files in temporary folders, and the
// prompts and the clock in the test's hands.
class ViewerTest : public ::testing::Test {
 protected:
  ViewerTest();
  ~ViewerTest() override;

  // The settings file with both delays 0, so that every wait only processes
  // the pending events once.
  void UseZeroDelays();
  std::filesystem::path SettingsPath() const;

  // Writes a message file with the built-in key; returns its path as the open
  // dialog would.
  QString WriteMessage(const Message& message, const std::string& name = "message.dtrs") const;
  // The same with the masks and code strings of `key`.
  QString WriteMessage(const MessageRecord& key, const Message& message,
                       const std::string& name = "message.dtrs") const;

  // Loads the viewer with the open dialog answering `path` (and the password
  // prompt answering `password`, when given), then returns the recorded
  // StepCounters of the waits.
  std::vector<std::int32_t> Open(const QString& path, std::function<void(int)> each = {},
                                 std::uint32_t clock_step = 0);

  // The number of pixels of the image in `rect` that are not `color`.
  static int CountOther(const QImage& image, const QRect& rect, QColor color);

  TempDirectory program;
  TempDirectory files;
  ScriptedPrompts prompts;
  FakeClock clock;
  FormMain main;
  OpenFile viewer{main};
};

}  // namespace tegami::testing
