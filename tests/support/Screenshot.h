#pragma once

// What the screenshot programs share: they run the real windows on a real
// display (scripts/screenshots.sh starts one under Xvfb with a window manager)
// and must never wait for a person.

#include <QString>

#include "platform/Prompts.h"

class QWidget;

namespace tegami::testing {

// Prompts for the screenshot programs: the file dialogs answer `file_path`
// (empty: cancelled), the input box is cancelled, a message is printed on
// standard error and a confirmation is refused.
class ShotPrompts : public Prompts {
 public:
  QString file_path;

  QString ChooseFile(const FileDialogRequest&) override { return file_path; }
  QString InputBox(QWidget*, const QString&, const QString&, bool) override { return {}; }
  void MessageBox(QWidget* owner, const QString& text, const QString& title) override;
  bool ConfirmBox(QWidget*, const QString&, const QString&) override { return false; }
};

// Saves the window with its frame, as it stands on the screen, as a PNG file
// at `path`, once the window manager has framed and painted it. Returns false
// when the window never showed or the file could not be written.
bool ShootWindow(QWidget& window, const QString& path);

}  // namespace tegami::testing
