#pragma once

#include <QString>
#include <utility>
#include <vector>

class QWidget;

namespace tegami {

// What a window asks of an open or save dialog.
struct FileDialogRequest {
  enum Kind { Open, Save };
  Kind kind = Open;
  QWidget* owner = nullptr;
  QString title;
  std::vector<std::pair<QString, QString>> filters;  // description, pattern ("*.dtrs"; several joined by ";")
  QString initial_directory;                         // empty for the platform's default
  bool file_must_exist = false;                      // only an existing file can be chosen
  bool path_must_exist = false;                      // the chosen file's folder must exist
  bool overwrite_prompt = false;                     // choosing an existing file asks first
};

// The user's modal dialogs, one seam so that tests can answer them. Every
// answer is empty (or false) when the user cancels or the program is ending.
class Prompts {
 public:
  virtual ~Prompts() = default;
  // The full path of the chosen file.
  virtual QString ChooseFile(const FileDialogRequest& request) = 0;
  // The typed text; `masked` shows every typed character as a mask character.
  virtual QString InputBox(QWidget* owner, const QString& prompt, const QString& title, bool masked) = 0;
  // A message with an OK button only and no icon.
  virtual void MessageBox(QWidget* owner, const QString& text, const QString& title) = 0;
  // A question with OK (true) and Cancel (false).
  virtual bool ConfirmBox(QWidget* owner, const QString& text, const QString& title) = 0;
};

// The prompts in use: those set by SetPrompts, else the real Qt dialogs.
Prompts& CurrentPrompts();
// Does not take ownership; nullptr goes back to the real Qt dialogs.
void SetPrompts(Prompts* prompts);

// The caption of the program's own message boxes.
QString ProgramTitle();

}  // namespace tegami
