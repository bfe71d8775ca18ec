#pragma once

#include "platform/Prompts.h"

namespace tegami {

// The real dialogs: Qt's own file dialog (not the desktop's, so that the
// rules of the request and the Japanese texts always apply), input dialog and
// message box. The file dialog is modal to its owner window only; the input
// and message boxes to the whole program. Message texts show as they stand,
// never as rich text: a path or a typed text may hold "<b>" or "&lt;".
class QtPrompts : public Prompts {
 public:
  QString ChooseFile(const FileDialogRequest& request) override;
  QString InputBox(QWidget* owner, const QString& prompt, const QString& title, bool masked) override;
  void MessageBox(QWidget* owner, const QString& text, const QString& title) override;
  bool ConfirmBox(QWidget* owner, const QString& text, const QString& title) override;
};

}  // namespace tegami
