#pragma once

#include "platform/Prompts.h"

namespace tegami {

// The real dialogs: the system's open and save dialogs where it has ones that
// keep the request's rules (Windows' common dialogs, SystemFileDialog.h),
// else Qt's own file dialog (not the desktop's, so that the rules of the
// request and the Japanese texts always apply); Qt's input dialog and message
// box. The file dialog is modal to its owner window only; the input and
// message boxes to the whole program. Message texts show as they stand, never
// as rich text: a path or a typed text may hold "<b>" or "&lt;".
class QtPrompts : public Prompts {
 public:
  // kQtOnly: Qt's file dialog on every system, for the tests that drive it.
  enum class FileDialogs { kSystemWhereItHasThem, kQtOnly };
  explicit QtPrompts(FileDialogs file_dialogs = FileDialogs::kSystemWhereItHasThem) : file_dialogs_(file_dialogs) {}

  QString ChooseFile(const FileDialogRequest& request) override;
  QString InputBox(QWidget* owner, const QString& prompt, const QString& title, bool masked) override;
  void MessageBox(QWidget* owner, const QString& text, const QString& title) override;
  bool ConfirmBox(QWidget* owner, const QString& text, const QString& title) override;

 private:
  FileDialogs file_dialogs_;
};

}  // namespace tegami
