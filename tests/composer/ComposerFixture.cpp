/*
 * Drives the composer's windows through synthetic key and mouse events, so that tests pass through
 * the widgets' own event handling. Events are delivered synchronously: an effect handled directly
 * is visible when the helper returns, and a prompt's answer has to be queued before the click that
 * raises it. The program directory is state shared beyond the fixture, set on construction and
 * cleared on destruction.
 */
#include "ComposerFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "system/NativePath.h"
#include "system/ProgramDirectory.h"
#include "platform/ProgramEnd.h"

namespace tegami::testing {
namespace {

void SendKey(QWidget* widget, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &release);
}

}  // namespace

void Type(QWidget* widget, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('\n')) {
      SendKey(widget, Qt::Key_Return, QStringLiteral("\r"));
      continue;
    }
    const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString character = text.mid(i, length);
    // ASCII letters and digits have Qt key codes equal to their upper-case character, so "a" is
    // sent as 65 with the text "a". Other characters carry only their text.
    const int key = character.size() == 1 && character[0].isLetterOrNumber() && character[0].unicode() < 0x80
                        ? character[0].toUpper().unicode()
                        : int(Qt::Key_unknown);
    SendKey(widget, key, character);
    i += length - 1;
  }
}

void Erase(QWidget* widget, int count) {
  for (int i = 0; i < count; ++i) QTest::keyClick(widget, Qt::Key_Backspace);
}

void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center()); }

ComposerTest::ComposerTest() {
  SetProgramDirectoryForTesting(folder.path());
  main.ShowForm();
}

// This body runs before the members are destroyed, so the override is gone before the temporary
// folder is.
ComposerTest::~ComposerTest() {
  if (IsProgramEnding()) ResetProgramEndingForTesting();
  SetProgramDirectoryForTesting({});
}

QString ComposerTest::PathFor(const std::string& name) const {
  return QString::fromStdU16String(PathText(folder / name));
}

void ComposerTest::ChooseSaveas() { main.Saveas->trigger(); }

// A failed ASSERT leaves only this function; the calling test goes on.
void ComposerTest::ClickControl(const char* name) {
  auto* control = dialog.findChild<QWidget*>(QLatin1String(name));
  ASSERT_NE(control, nullptr) << name;
  Click(control);
}

void ComposerTest::SaveAs(const QString& path) {
  prompts.AnswerFile(path);
  Click(dialog.OK);
}

// The code table must be loaded before decoding. A damaged file throws MessageFileError out of
// here.
MessageRecord ComposerTest::ReadBack(const QString& path) {
  MessageRecord record;
  LoadCodeTable(record);
  record.OpenPath = path.toStdU16String();
  DecodeMessageFile(record);
  return record;
}

QString ComposerTest::SelectedStates() const {
  QString states;
  for (const OptionButton* button :
       {dialog.Hyouji1, dialog.Hyouji2, dialog.Hyouji3, dialog.OptionDeleteFile1, dialog.OptionDeleteFile2}) {
    states += button->IsSelected() ? QLatin1Char('1') : QLatin1Char('0');
  }
  return states;
}

}  // namespace tegami::testing
