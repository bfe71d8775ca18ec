#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>
#include <filesystem>

#include "codec/CipherDecode.h"
#include "composer/FormMain.h"
#include "composer/SaveOption.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDirectory.h"

#include <ostream>

// Failed checks print the text itself.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace tegami::testing {

// Types `text` into `widget` as key presses, one per character (a surrogate
// pair is one key); "\n" presses Enter.
void Type(QWidget* widget, const QString& text);
// Presses Backspace `count` times in `widget`.
void Erase(QWidget* widget, int count);

// A left click in the middle of the widget.
void Click(QWidget* widget);

// The main window shown as the program shows it at start, prompts answered
// by the test, and the program's folder (where a key file would be) in a
// fresh temporary folder.
class ComposerTest : public ::testing::Test {
 protected:
  ComposerTest();
  ~ComposerTest() override;

  // A path in the temporary folder, as the save dialog would return it.
  QString PathFor(const std::string& name) const;

  // Chooses "名前を付けて保存" in the file menu.
  void ChooseSaveas();
  // Clicks the named control of SaveOption ("Hyouji2", "DeleteFiletext1"...).
  void ClickControl(const char* name);
  // Clicks OK with the save dialog answering `path`.
  void SaveAs(const QString& path);

  // The message file at `path` read back with the built-in key.
  static MessageRecord ReadBack(const QString& path);

  // The selected states of Hyouji1-3, OptionDeleteFile1 and 2, as "10001".
  QString SelectedStates() const;

  TempDirectory folder;
  ScriptedPrompts prompts;
  FormMain main;
  SaveOption& dialog = main.saveOption();
};

}  // namespace tegami::testing
