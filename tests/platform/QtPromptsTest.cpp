// The real Qt dialogs, driven on the offscreen platform from a timer that
// acts on the modal dialog once it is open.
#include "platform/QtPrompts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "DtrsRequest.h"
#include "platform/ProgramEnd.h"
#include "support/TempDirectory.h"

namespace tegami {
namespace {

using testing::DtrsRequest;
using testing::TempDirectory;
using testing::WriteFileBytes;

// Runs `act` on the first modal dialog that opens other than `besides`.
void WhenModal(std::function<void(QWidget*)> act, QWidget* besides = nullptr) {
  // A timer with interval 0 fires on every pass of the event loop, also of the loop that a modal
  // dialog runs itself. It therefore has to be started before the call that opens the dialog,
  // since that call returns only once the dialog has closed. For the same reason `act` may capture
  // the test's locals by reference.
  auto* timer = new QTimer(qApp);
  timer->setInterval(0);
  QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act), besides] {
    QWidget* modal = QApplication::activeModalWidget();
    // No dialog yet, or only the one to be passed over: keep polling.
    if (modal == nullptr || modal == besides) return;
    // Stopped before `act` runs, because `act` may open another dialog whose loop would fire this
    // timer again. The timer is deleted later and not here, since this very lambda belongs to its
    // connection and is still running.
    timer->stop();
    timer->deleteLater();
    act(modal);
  });
  timer->start();
}

// Leaves out hidden buttons and sorts the rest, because the order of a dialog's buttons differs
// between platforms.
QStringList ButtonTexts(QWidget* dialog) {
  QStringList texts;
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
    if (button->isVisible()) texts << button->text();
  }
  texts.sort();
  return texts;
}

TEST(QtPromptsTest, MessageBoxHasOkOnlyAndNoIcon) {
  QtPrompts prompts(QtPrompts::FileDialogs::kQtOnly);
  QStringList buttons;
  // Starts as an icon the box must not have, so that NoIcon can only have been read from the box.
  QMessageBox::Icon icon = QMessageBox::Warning;
  QString title, text;
  WhenModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    buttons = ButtonTexts(box);
    icon = box->icon();
    title = box->windowTitle();
    text = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  prompts.MessageBox(nullptr, QStringLiteral(u"PassWordが違います。"), QStringLiteral("Tegami"));
  EXPECT_EQ(buttons, QStringList{QStringLiteral("OK")});
  EXPECT_EQ(icon, QMessageBox::NoIcon);
  EXPECT_EQ(title, QStringLiteral("Tegami"));
  EXPECT_EQ(text.toStdU16String(), u"PassWordが違います。");
}

TEST(QtPromptsTest, ConfirmBoxAnswersOkOrCancelInJapanese) {
  // One object answers both rounds, so a first answer must not colour the second. Sorted, OK comes
  // before the Katakana label.
  QtPrompts prompts(QtPrompts::FileDialogs::kQtOnly);
  for (const bool ok : {true, false}) {
    QStringList buttons;
    WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      buttons = ButtonTexts(box);
      box->button(ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
    });
    EXPECT_EQ(prompts.ConfirmBox(nullptr, QStringLiteral("?"), QStringLiteral("Tegami")), ok);
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("OK"), QStringLiteral(u"キャンセル")}));
  }
}

// A message names what the user typed or chose; Qt would take a first line
// that looks like markup for rich text and show something else.
TEST(QtPromptsTest, MessageTextsShowAsTheyStand) {
  // Taken as rich text this would show a bold 5 and a bare less-than sign, and the user would not
  // recognise what was typed.
  const QString typed = QStringLiteral(u"タイムスタンプの値「<b>5</b> &lt;」は使えません。");
  QtPrompts prompts(QtPrompts::FileDialogs::kQtOnly);
  for (const bool confirm : {false, true}) {
    // Starts at AutoText, under which Qt guesses the format itself, so PlainText must come from
    // the box.
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      format = box->textFormat();
      shown = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    if (confirm) {
      prompts.ConfirmBox(nullptr, typed, QStringLiteral("Tegami"));
    } else {
      prompts.MessageBox(nullptr, typed, QStringLiteral("Tegami"));
    }
    EXPECT_EQ(format, Qt::PlainText) << (confirm ? "confirm box" : "message box");
    EXPECT_EQ(shown, typed);
  }
}

TEST(QtPromptsTest, InputBoxReturnsTheTextMaskedOrNotAndEmptyOnCancel) {
  QtPrompts prompts(QtPrompts::FileDialogs::kQtOnly);
  struct Case {
    bool masked;
    bool accept;
    QString typed;
    QString answer;
  };
  // In the last case text is typed and then the box is cancelled: the typed text must not come
  // back.
  for (const Case& c : {Case{true, true, QStringLiteral(u"ひみつ"), QStringLiteral(u"ひみつ")},
                        Case{false, true, QStringLiteral("plain"), QStringLiteral("plain")},
                        Case{true, false, QStringLiteral(u"ひみつ"), QString()}}) {
    // Neither of the two modes expected below, so a mode that was never read shows as a failure.
    QLineEdit::EchoMode mode = QLineEdit::NoEcho;
    QString label;
    WhenModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QInputDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      mode = dialog->textEchoMode();
      label = dialog->labelText();
      dialog->setTextValue(c.typed);
      c.accept ? dialog->accept() : dialog->reject();
    });
    const QString typed = prompts.InputBox(nullptr, QStringLiteral(u"PassWordを入力してください。"),
                                           QStringLiteral("Tegami"), c.masked);
    EXPECT_EQ(typed, c.answer);
    EXPECT_EQ(mode, c.masked ? QLineEdit::Password : QLineEdit::Normal);
    EXPECT_EQ(label.toStdU16String(), u"PassWordを入力してください。");
  }
}

TEST(QtPromptsTest, OpenDialogTakesTheFilterAndOnlyAnExistingFile) {
  TempDirectory folder;
  WriteFileBytes(folder / u8"手紙.dtrs", "x");
  const QString existing = QString::fromStdString((folder / u8"手紙.dtrs").string());
  // Qt's own file dialogs are needed here: the timer looks for a QFileDialog among the
  // application's modal widgets, and a dialog drawn by the platform would not be found there.
  QtPrompts prompts(QtPrompts::FileDialogs::kQtOnly);
  QStringList filters;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  QString title;
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    filters = dialog->nameFilters();
    mode = dialog->fileMode();
    title = dialog->windowTitle();
    // The file is on disk, as it must be in ExistingFile mode, where accept() keeps the dialog
    // open for a name that does not exist.
    dialog->selectFile(existing);
    static_cast<QDialog*>(dialog)->accept();  // QDialog's is public and virtual
  });
  EXPECT_EQ(prompts.ChooseFile(DtrsRequest(FileDialogRequest::Open, QString::fromStdString(folder.path().string()))),
            existing);
  EXPECT_EQ(filters, QStringList{QStringLiteral(u"Dtrsファイル (*.dtrs)")});
  EXPECT_EQ(mode, QFileDialog::ExistingFile);
  EXPECT_EQ(title.toStdU16String(), u"ファイルを開く");

  WhenModal([](QWidget* modal) { qobject_cast<QFileDialog*>(modal)->reject(); });
  EXPECT_TRUE(prompts.ChooseFile(DtrsRequest(FileDialogRequest::Open, {})).isEmpty()) << "cancelled";
}

TEST(QtPromptsTest, SaveDialogRefusesAMissingFolderAndAddsTheExtension) {
  TempDirectory folder;
  const QString base = QString::fromStdString(folder.path().string());
  QtPrompts prompts(QtPrompts::FileDialogs::kQtOnly);
  // Kept outside the handlers, because the inner ones use it after the outer one has set it, and
  // the check of the open dialog needs it too.
  QFileDialog* file_dialog = nullptr;
  QString warning;
  bool open_after_warning = false;
  WhenModal([&](QWidget* modal) {
    file_dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(file_dialog, nullptr);
    // Armed before the accept() below, which does not return until the warning box has closed. The
    // file dialog is passed as the one to skip, since it is itself modal and would otherwise be
    // taken for the warning.
    WhenModal(
        [&](QWidget* box) {
          warning = qobject_cast<QMessageBox*>(box)->text();
          qobject_cast<QMessageBox*>(box)->accept();
          // Put off to a later pass of the event loop, because the first accept() is still on the
          // stack beneath the warning box. By then the box is closed, and the visibility read here
          // tells whether the file dialog stayed open.
          QTimer::singleShot(0, [&] {
            open_after_warning = file_dialog->isVisible();
            // Named without an extension; the path returned at the end has to carry .dtrs.
            file_dialog->selectFile(base + QStringLiteral(u"/新しい手紙"));
            static_cast<QDialog*>(file_dialog)->accept();
          });
        },
        file_dialog);
    file_dialog->selectFile(base + QStringLiteral("/no folder/a.dtrs"));
    static_cast<QDialog*>(file_dialog)->accept();
  });
  const QString chosen = prompts.ChooseFile(DtrsRequest(FileDialogRequest::Save, base));
  EXPECT_TRUE(warning.contains(QStringLiteral("no folder"))) << warning.toStdString();
  EXPECT_TRUE(open_after_warning) << "the dialog stays open after a missing folder";
  // Windows answers with its own separators.
  EXPECT_EQ(QDir::fromNativeSeparators(chosen), QDir::fromNativeSeparators(base + QStringLiteral(u"/新しい手紙.dtrs")));
}

// Each box is owned by the window that shows it, and once it closes that
// window is active again with the focus where it was, whichever window the
// platform would pick.
TEST(QtPromptsTest, TheWindowThatShowedABoxIsActiveAgainWithItsFocus) {
  QtPrompts prompts(QtPrompts::FileDialogs::kQtOnly);
  QWidget main_window;
  QWidget tool(nullptr, Qt::Tool);
  new QLineEdit(&tool);  // first in the tab order: the focus is not simply the first control
  auto* focused = new QLineEdit(&tool);
  focused->move(0, 30);
  main_window.show();
  tool.show();
  focused->setFocus();
  // Indexed by `kind` in the same order as the switch below: message, confirm, input and file box.
  const std::function<void(QWidget*)> answers[] = {
      [](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click(); },
      [](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Cancel)->click(); },
      [](QWidget* modal) { qobject_cast<QInputDialog*>(modal)->reject(); },
      [](QWidget* modal) { qobject_cast<QFileDialog*>(modal)->reject(); },
  };
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    QWidget* owner_of_the_box = nullptr;
    WhenModal([&](QWidget* modal) {
      // Read while the box is open. The boxes are given the line edit as owner, but have to belong
      // to the window around it.
      owner_of_the_box = modal->parentWidget() != nullptr ? modal->parentWidget()->window() : nullptr;
      // The platform hands the activation to another window meanwhile.
      QApplication::setActiveWindow(&main_window);
      answers[kind](modal);
    });
    switch (kind) {
      case 0:
        prompts.MessageBox(focused, QStringLiteral("!"), QStringLiteral("Tegami"));
        break;
      case 1:
        prompts.ConfirmBox(focused, QStringLiteral("?"), QStringLiteral("Tegami"));
        break;
      case 2:
        prompts.InputBox(focused, QStringLiteral("?"), QStringLiteral("Tegami"), false);
        break;
      default: {
        // The file dialog takes its owner from the request, so the window is set there and not
        // passed as an argument.
        FileDialogRequest request = DtrsRequest(FileDialogRequest::Save, {});
        request.owner = &tool;
        prompts.ChooseFile(request);
      }
    }
    // Lets pending activation and focus events arrive before the active window is read.
    QApplication::processEvents();
    EXPECT_EQ(owner_of_the_box, &tool);
    EXPECT_EQ(QApplication::activeWindow(), &tool);
    EXPECT_EQ(QApplication::focusWidget(), focused);
  }
}

TEST(QtPromptsTest, EndingTheProgramClosesAnOpenDialog) {
  QtPrompts prompts(QtPrompts::FileDialogs::kQtOnly);
  // Ends the program without touching the dialog, so InputBox can return only if the ending closes
  // it, and then with empty text as after a cancel.
  WhenModal([](QWidget*) { EndProgram(); });
  EXPECT_TRUE(prompts.InputBox(nullptr, QStringLiteral("?"), QStringLiteral("Tegami"), false).isEmpty());
  // No handler is waiting this time: a dialog that did open would have nobody to close it, so the
  // call has to return at once.
  EXPECT_TRUE(prompts.ChooseFile(DtrsRequest(FileDialogRequest::Open, {})).isEmpty()) << "no dialog while ending";
  // The ending state would otherwise reach into the tests that follow and keep their dialogs from
  // opening.
  ResetProgramEndingForTesting();
}

}  // namespace
}  // namespace tegami
