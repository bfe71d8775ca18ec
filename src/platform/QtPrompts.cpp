#include "platform/QtPrompts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>

#include "platform/ProgramEnd.h"
#include "platform/SystemFileDialog.h"

namespace tegami {
namespace {

// Qt's file dialog accepts a file in a folder that does not exist; the
// request may forbid that.
class CheckedFileDialog : public QFileDialog {
 public:
  CheckedFileDialog(QWidget* owner, const QString& title, const QString& folder, bool path_must_exist)
      : QFileDialog(owner, title, folder), path_must_exist_(path_must_exist) {}

  void accept() override {
    const QStringList files = selectedFiles();
    if (path_must_exist_ && !files.isEmpty()) {
      const QFileInfo chosen(files.first());
      if (!chosen.isDir() && !chosen.absoluteDir().exists()) {
        QMessageBox box(QMessageBox::Warning, windowTitle(),
                        QStringLiteral(u"フォルダー「%1」が見つかりません。\nフォルダー名を確認してください。")
                            .arg(QDir::toNativeSeparators(chosen.absolutePath())),
                        QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
      }
    }
    QFileDialog::accept();
  }

 private:
  bool path_must_exist_;
};

// When a modal box closes, the window manager passes the activation on by
// its own rules, and some never pass it to a tool window (openbox gives it to
// the main window): the window that showed the box asks for it back, and Qt
// gives the focus back to the control that had it there. Declared before the
// box, so that it acts once the box is gone.
class ActivationReturn {
 public:
  explicit ActivationReturn(QWidget* owner) : window_(owner != nullptr ? owner->window() : nullptr) {}
  ~ActivationReturn() {
    if (window_ != nullptr && window_->isVisible() && !IsProgramEnding()) window_->activateWindow();
  }
  ActivationReturn(const ActivationReturn&) = delete;
  ActivationReturn& operator=(const ActivationReturn&) = delete;

 private:
  QPointer<QWidget> window_;
};

// "Dtrsファイル" and "*.dtrs" give "Dtrsファイル (*.dtrs)"; Windows joins
// several patterns with ';', Qt with blanks.
QString NameFilter(const QString& description, const QString& pattern) {
  QString patterns = pattern;
  patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
  return QStringLiteral("%1 (%2)").arg(description, patterns.simplified());
}

// The extension a saved file gets when the user types none: that of the first
// filter when it names exactly one ("*.dtrs" gives "dtrs").
QString DefaultSuffix(const FileDialogRequest& request) {
  if (request.filters.empty()) return {};
  static const QRegularExpression single(QStringLiteral("^\\*\\.([^*?;. ]+)$"));
  const auto match = single.match(request.filters.front().second.trimmed());
  return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace

QString QtPrompts::ChooseFile(const FileDialogRequest& request) {
  if (IsProgramEnding()) return {};
  const ActivationReturn activation(request.owner);
  if (file_dialogs_ == FileDialogs::kSystemWhereItHasThem) {
    if (const std::optional<QString> chosen = ChooseWithSystemFileDialog(request)) return *chosen;
  }
  CheckedFileDialog dialog(request.owner, request.title, request.initial_directory, request.path_must_exist);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  QStringList filters;
  for (const auto& [description, pattern] : request.filters) filters << NameFilter(description, pattern);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (request.kind == FileDialogRequest::Open) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.file_must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwrite_prompt);
    dialog.setDefaultSuffix(DefaultSuffix(request));
  }
  if (request.owner != nullptr) dialog.setWindowModality(Qt::WindowModal);
  if (dialog.exec() != QDialog::Accepted || IsProgramEnding()) return {};
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : QDir::toNativeSeparators(files.first());
}

QString QtPrompts::InputBox(QWidget* owner, const QString& prompt, const QString& title, bool masked) {
  if (IsProgramEnding()) return {};
  const ActivationReturn activation(owner);
  QInputDialog dialog(owner);
  dialog.setWindowTitle(title);
  dialog.setLabelText(prompt);
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
  if (dialog.exec() != QDialog::Accepted || IsProgramEnding()) return {};
  return dialog.textValue();
}

void QtPrompts::MessageBox(QWidget* owner, const QString& text, const QString& title) {
  if (IsProgramEnding()) return;
  const ActivationReturn activation(owner);
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool QtPrompts::ConfirmBox(QWidget* owner, const QString& text, const QString& title) {
  if (IsProgramEnding()) return false;
  const ActivationReturn activation(owner);
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok | QMessageBox::Cancel, owner);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Ok && !IsProgramEnding();
}

}  // namespace tegami
