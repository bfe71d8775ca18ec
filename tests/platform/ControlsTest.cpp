// The controls, picture boxes, fonts, translations and handler guard.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <stdexcept>
#include <vector>

#include "system/Clock.h"
#include "platform/Controls.h"
#include "platform/Fonts.h"
#include "platform/HandlerGuard.h"
#include "platform/PictureBox.h"
#include "platform/Prompts.h"
#include "platform/Twips.h"
#include "support/FakeClock.h"
#include "support/ScriptedPrompts.h"

namespace tegami {
namespace {

using testing::ScriptedPrompts;

// QFontInfo tells which font the system really matched, whereas QFont::family() only repeats the
// name that was asked for. Comparing the two shows whether a substitute was used.
TEST(FontsTest, NamedFontsResolveToInstalledJapaneseFonts) {
  const QFontInfo gothic(GothicFont());
  const QFontInfo mincho(MinchoFont());
  EXPECT_TRUE(gothic.family().contains(QStringLiteral("Gothic")) || gothic.family().contains(QStringLiteral("CJK")))
      << gothic.family().toStdString();
  EXPECT_TRUE(mincho.family().contains(QStringLiteral("Mincho")) || mincho.family().contains(QStringLiteral("CJK")))
      << mincho.family().toStdString();
  EXPECT_EQ(GothicFont().pointSize(), 9);
  EXPECT_EQ(MinchoFont().pointSize(), 9);
  EXPECT_TRUE(QFontMetrics(GothicFont()).inFont(QChar(u'あ')));
  // The family asked for is installed itself, so no font made from it
  // searches for stand-ins.
  EXPECT_EQ(gothic.family(), GothicFont().family());
  EXPECT_EQ(mincho.family(), MinchoFont().family());
}

// Qt looks a text up by its context and its exact source string, mnemonic included, so both must
// be spelled here as Qt's own dialogs use them.
TEST(TranslationsTest, QtDialogTextsAreJapanese) {
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdU16String(), u"キャンセル");
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:").toStdU16String(), u"ファイル名(&N):");
}

// The keys give, in order, a, 1, then 13 for each of the two Enter keys, 10 for each with Ctrl,
// and 8 for Backspace. Backspace is reported and still does its work: it removes the 1 and leaves
// "a". The Enter keys add nothing to the text.
TEST(TextBoxTest, KeyPressCarriesTheCharacterCodesEnterIs13AndCtrlEnter10) {
  TextBox box;
  std::vector<char16_t> codes;
  QObject::connect(&box, &TextBox::KeyPress, [&](char16_t code) { codes.push_back(code); });
  QTest::keyClicks(&box, QStringLiteral("a1"));
  QTest::keyClick(&box, Qt::Key_Return);
  QTest::keyClick(&box, Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(&box, Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(&box, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
  QTest::keyClick(&box, Qt::Key_Backspace);
  EXPECT_EQ(codes, (std::vector<char16_t>{u'a', u'1', 13, 13, 10, 10, 8}));
  EXPECT_EQ(box.Text(), QStringLiteral("a"));
  // Tag is a store of its own beside the text, so setting it must not change what the box holds.
  box.Tag = QStringLiteral("hidden");
  EXPECT_EQ(box.Text(), QStringLiteral("a"));
}

// A window manager may pass the activation from a closing box to another
// window and back; the box that gets the focus back keeps its selection,
// another box in that window drops its own as a line edit does.
TEST(TextBoxTest, TheFocusedBoxKeepsItsSelectionWhenItsWindowIsActivatedAgain) {
  QWidget window;
  auto* focused = new TextBox(&window);
  auto* other = new TextBox(&window);
  other->move(0, 30);
  QWidget elsewhere;
  window.show();
  elsewhere.show();
  QApplication::setActiveWindow(&window);
  QApplication::processEvents();
  focused->setFocus();
  for (TextBox* box : {focused, other}) {
    box->SetText(QStringLiteral("abc"));
    box->selectAll();
  }
  QApplication::setActiveWindow(&elsewhere);
  // With the other window active neither box has the focus, so hasFocus() cannot tell them apart.
  // The box to spare has to be known as the one that its window will give the focus back to.
  ASSERT_FALSE(focused->hasFocus());
  for (TextBox* box : {focused, other}) {
    // Sent straight to each box, so that it sees an activation while its window is in fact not the
    // active one.
    QEvent activated(QEvent::WindowActivate);  // the window was active for a moment
    QApplication::sendEvent(box, &activated);
  }
  // A line edit puts off its reaction to the activation until the event loop runs, so the
  // selections can be judged only after this.
  QApplication::processEvents();
  EXPECT_TRUE(focused->hasSelectedText());
  EXPECT_FALSE(other->hasSelectedText());
}

TEST(TextBoxTest, HasNoLengthLimit) {
  TextBox box;
  // Qt's line edit stops at 32767 characters by default. This text has 40001, and the closing 5
  // would be the first thing lost to a limit.
  const QString long_text = QString(40000, QChar(u'0')) + QLatin1Char('5');
  box.SetText(long_text);
  EXPECT_EQ(box.Text().size(), long_text.size());
  // Moves the cursor to the end without selecting, so the 6 is appended and replaces nothing.
  box.end(false);
  QTest::keyClicks(&box, QStringLiteral("6"));
  EXPECT_TRUE(box.Text().endsWith(QStringLiteral("56")));
}

TEST(TextBoxTest, MaskCharacterHidesTheTextButKeepsIt) {
  TextBox box;
  box.SetMaskCharacter(QChar(u'*'));
  box.SetText(QStringLiteral(u"秘密"));
  EXPECT_EQ(box.echoMode(), QLineEdit::Password);
  // The box must be passed along, since the mask character is asked of the style for this very
  // widget.
  EXPECT_EQ(box.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &box), u'*');
  EXPECT_EQ(box.Text().toStdU16String(), u"秘密");
  // One mask character for each of the two characters of the text.
  EXPECT_EQ(box.displayText(), QStringLiteral("**"));
}

TEST(MultiLineTextBoxTest, LineBreaksAreCrLfAndNoScrollBars) {
  MultiLineTextBox box;
  // Mixes both kinds of line break. The document itself keeps plain LF, and Text() gives CR LF for
  // each break, also for the one that came in as LF alone.
  box.SetText(QStringLiteral("a\r\nb\nc"));
  EXPECT_EQ(box.Text(), QStringLiteral("a\r\nb\r\nc"));
  EXPECT_EQ(box.toPlainText(), QStringLiteral("a\nb\nc"));
  EXPECT_EQ(box.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(box.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(box.lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

// The height is the number of lines times the line spacing, and the width is that of the widest
// line. A break ends a line and begins another, so two breaks with nothing around them make three
// empty lines of width 0. The 400 characters without a break stay on one line.
TEST(LabelTest, SizesItselfToItsCaptionWithoutWrapping) {
  QWidget parent;
  parent.setFont(GothicFont());
  Label label(&parent);
  const QFontMetrics metrics(label.font());
  struct Case {
    QString caption;
    int lines;
    QString widest;
  };
  const Case cases[] = {
      {QStringLiteral("Name:"), 1, QStringLiteral("Name:")},
      {QStringLiteral(u"一行目\r\n二行目はもっと長い\r\n三"), 3, QStringLiteral(u"二行目はもっと長い")},
      {QStringLiteral("\r\n\r\n"), 3, QString()},
      {QString(QStringLiteral("long line ")).repeated(40), 1, QString(QStringLiteral("long line ")).repeated(40)},
  };
  for (const Case& c : cases) {
    label.SetCaption(c.caption);
    EXPECT_EQ(label.height(), c.lines * metrics.lineSpacing()) << c.caption.toStdString();
    EXPECT_EQ(label.width(), metrics.horizontalAdvance(c.widest)) << c.caption.toStdString();
    // One pixel is 15 twips.
    EXPECT_EQ(label.HeightTwips(), label.height() * 15);
  }
  // The label has no font of its own and takes its parent's, so it must measure itself again when
  // that changes. The caption left over from the last case has one line, hence a single line
  // spacing.
  parent.setFont(MinchoFont());
  EXPECT_EQ(label.height(), QFontMetrics(MinchoFont()).lineSpacing()) << "follows the container's font";
}

TEST(LabelTest, ClickIsReported) {
  Label label;
  label.SetCaption(QStringLiteral("x"));
  QSignalSpy clicked(&label, &Label::Clicked);
  QTest::mouseClick(&label, Qt::LeftButton);
  EXPECT_EQ(clicked.count(), 1);
}

TEST(OptionButtonTest, NotGroupedByQtAndAClickAlwaysSelects) {
  QWidget parent;
  OptionButton first(&parent);
  OptionButton second(&parent);
  OptionButton third(&parent);
  parent.show();
  first.SetSelected(true);
  second.SetSelected(true);
  EXPECT_TRUE(first.IsSelected()) << "Qt must not make them exclusive";
  EXPECT_TRUE(second.IsSelected());

  // The option is already selected, yet the mouse and Space must each still report a click, which
  // makes two.
  QSignalSpy clicks(&second, &QAbstractButton::clicked);
  QTest::mouseClick(&second, Qt::LeftButton);
  EXPECT_TRUE(second.IsSelected()) << "clicking a selected option keeps it selected";
  QTest::keyClick(&second, Qt::Key_Space);
  EXPECT_EQ(clicks.count(), 2);

  QSignalSpy set_clicks(&third, &QAbstractButton::clicked);
  third.SetSelected(true);
  EXPECT_EQ(set_clicks.count(), 0) << "setting the state runs no handler";
  // Cleared again so that the selection checked below can come only from the arrow key.
  third.SetSelected(false);

  // Down on the second option moves to the third, and unlike SetSelected() this counts as a click
  // there.
  QTest::keyClick(&second, Qt::Key_Down);
  EXPECT_EQ(set_clicks.count(), 1) << "an arrow key selects the next option";
  EXPECT_TRUE(third.IsSelected());
}

// Alt with a letter is the window's shortcut, never text, in both kinds of
// box; Ctrl+Alt (AltGr on Windows) still types.
TEST(TextBoxTest, AltWithALetterTypesNothing) {
  TextBox line;
  MultiLineTextBox lines;
  std::vector<char16_t> codes;
  QObject::connect(&line, &TextBox::KeyPress, [&](char16_t code) { codes.push_back(code); });
  // Each box gets the same four keys. Only the plain A and the Ctrl+Alt E may leave text, so both
  // end with "ae". The codes come from the single-line box alone, the only one connected.
  for (QWidget* box : {static_cast<QWidget*>(&line), static_cast<QWidget*>(&lines)}) {
    QTest::keyClick(box, Qt::Key_F, Qt::AltModifier);
    QTest::keyClick(box, Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_A);
    QTest::keyClick(box, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
  }
  EXPECT_EQ(line.Text(), QStringLiteral("ae"));
  EXPECT_EQ(lines.Text(), QStringLiteral("ae"));
  EXPECT_EQ(codes, (std::vector<char16_t>{u'a', u'e'}));
}

// To a screen reader an option button is a radio button, selected or not,
// whatever Qt's grouping; pressing it runs its handler as a click.
TEST(OptionButtonTest, AScreenReaderFindsARadioButton) {
  QWidget parent;
  OptionButton button(&parent);
  parent.show();
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&button);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->role(), QAccessible::RadioButton);
  EXPECT_FALSE(reader->state().checked);
  QSignalSpy clicks(&button, &QAbstractButton::clicked);
  QAccessibleActionInterface* actions = reader->actionInterface();
  ASSERT_NE(actions, nullptr);
  // A toggle would suggest that a second press clears the button, but a selected option stays
  // selected.
  EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
  actions->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(clicks.count(), 1);
  // state() is read anew from the same interface, so it must follow the button and not a copy
  // taken when the interface was made.
  EXPECT_TRUE(reader->state().checked);
  EXPECT_TRUE(reader->state().checkable);
}

// In a dialog Qt lets Enter in another control press a default or auto-default button, so both
// properties have to be off.
TEST(CommandButtonTest, NeverDefault) {
  CommandButton button;
  EXPECT_FALSE(button.autoDefault());
  EXPECT_FALSE(button.isDefault());
}

// Enter reaches a button only when it has the focus (key events go to the
// focused widget); there it clicks once, as Space does, and a chord with
// Ctrl or Alt, or a held key's repeats, click nothing.
TEST(CommandButtonTest, EnterOnTheFocusedButtonClicksIt) {
  QWidget window;
  auto* button = new CommandButton(&window);
  auto* other = new TextBox(&window);
  window.show();
  QApplication::setActiveWindow(&window);
  button->setFocus();
  ASSERT_TRUE(button->hasFocus());
  QSignalSpy clicks(button, &QAbstractButton::clicked);

  QTest::keyClick(button, Qt::Key_Return);
  EXPECT_EQ(clicks.count(), 1);
  QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(clicks.count(), 2);
  QTest::keyClick(button, Qt::Key_Space);
  EXPECT_EQ(clicks.count(), 3);
  // The count stands at 3 here. The two chords add nothing, the plain press and its release add
  // one together, and the repeat between them adds nothing, which gives 4.
  QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(button, Qt::Key_Return, Qt::AltModifier);
  QTest::keyEvent(QTest::Press, button, Qt::Key_Return, Qt::NoModifier);
  // The last argument marks the event as an auto-repeat, as a held key sends it.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
  QApplication::sendEvent(button, &repeat);
  QTest::keyEvent(QTest::Release, button, Qt::Key_Return, Qt::NoModifier);
  EXPECT_EQ(clicks.count(), 4) << "chords and repeats click nothing more";

  other->setFocus();
  QTest::keyClick(other, Qt::Key_Return);
  EXPECT_EQ(clicks.count(), 4) << "Enter in another control does not press the button";
}

// Follows the print position through four calls. Without a line end the position stays behind the
// last character; with one it goes to the left edge of the next line.
TEST(PictureBoxTest, PrintDrawsIntoTheImageAndMovesThePosition) {
  PictureBox box;
  box.setFont(GothicFont());
  box.resize(200, 100);
  box.SetBackColor(Qt::white);
  const QFontMetrics metrics(box.font());
  const int line = metrics.lineSpacing();

  box.SetPrintPosition({0, 0});
  box.Print(QStringLiteral("ab"), false);
  EXPECT_EQ(box.PrintPosition(), QPoint(metrics.horizontalAdvance(QStringLiteral("ab")), 0));
  box.Print(QStringLiteral("c"), true);
  EXPECT_EQ(box.PrintPosition(), QPoint(0, line));
  box.Print(QStringLiteral("x\r\nyz"), false);
  EXPECT_EQ(box.PrintPosition(), QPoint(metrics.horizontalAdvance(QStringLiteral("yz")), 2 * line));
  box.Print(QStringLiteral("1\r\n2\r\n"), true);
  EXPECT_EQ(box.PrintPosition(), QPoint(0, 5 * line)) << "a final CR LF and the line end both count";

  // Looks for a dark pixel anywhere in the start of the first line, because antialiased strokes
  // need not hold a pure black one.
  bool any_black = false;
  for (int y = 0; y < line && !any_black; ++y) {
    for (int x = 0; x < 30 && !any_black; ++x) any_black = box.Image().pixelColor(x, y).lightness() < 100;
  }
  EXPECT_TRUE(any_black) << "printed in black (antialiased) into the image";

  box.SetBackColor(Qt::black);
  EXPECT_EQ(box.Image().pixelColor(5, 5), QColor(Qt::black)) << "setting the background erases";
  // Erasing the picture leaves the print position where it was.
  EXPECT_EQ(box.PrintPosition(), QPoint(0, 5 * line));
}

TEST(PictureBoxTest, ImageFollowsTheSizeAlsoWhileHidden) {
  QWidget parent;
  PictureBox strip(&parent);
  strip.resize(50, 10);
  strip.SetBackColor(Qt::white);
  // 1500 twips are 100 pixels, and the width of 50 pixels is 750 twips. The strip is never shown,
  // so the image has to grow on the change of size itself without waiting for a paint.
  strip.SetHeightTwips(1500);
  EXPECT_EQ(strip.height(), 100);
  EXPECT_EQ(strip.HeightTwips(), 1500);
  EXPECT_EQ(strip.WidthTwips(), 750);
  EXPECT_EQ(strip.Image().size(), QSize(50, 100));
  // Row 90 lies below the 10 rows that the image had at first.
  EXPECT_EQ(strip.Image().pixelColor(10, 90), QColor(Qt::white)) << "growth takes the background colour";
}

TEST(PictureBoxTest, BlockCopyPlacesTheWholeSourceClipped) {
  PictureBox target;
  target.resize(40, 40);
  target.SetBackColor(Qt::white);
  PictureBox source;
  source.resize(10, 60);
  source.SetBackColor(Qt::red);
  // One pixel of its own shows where each of the source's pixels lands.
  source.Image().setPixelColor(6, 7, Qt::blue);

  struct Case {
    int x, y;
    QPoint red, white;
  };
  // Copied with a repaint for later, and with one at once (a roll's frame).
  for (const bool at_once : {false, true}) {
    // Each case names a pixel just inside the copied area and one just outside it. The source is
    // 10 wide and 60 high: at y = -55 it covers rows up to 4, so row 4 is red and row 5 white; at
    // x = -5 it covers columns up to 4; at x = 33 it would reach column 42 and is cut at 39, while
    // column 32 stays white.
    for (const Case& c : {Case{0, 5, {3, 5}, {3, 4}}, Case{0, -55, {9, 4}, {9, 5}}, Case{0, 39, {0, 39}, {10, 39}},
                          Case{-5, -2, {4, 0}, {5, 0}}, Case{33, 20, {39, 39}, {32, 20}}}) {
      // Wipes what the case before has drawn, or its red could pass for this one's.
      target.SetBackColor(Qt::white);
      if (at_once) {
        target.CopyAndRefresh(source, c.x, c.y);
      } else {
        target.BlockCopy(source, c.x, c.y);
      }
      const QPoint blue(c.x + 6, c.y + 7);
      EXPECT_EQ(target.Image().pixelColor(c.red), QColor(Qt::red)) << c.x << "," << c.y;
      EXPECT_EQ(target.Image().pixelColor(c.white), QColor(Qt::white)) << c.x << "," << c.y;
      // The blue pixel lands inside the target in three of the cases, for example at (6, 12) for
      // the copy to (0, 5). For the copy to (0, -55) it would be at row -48 and is cut off.
      if (target.Image().rect().contains(blue)) {
        EXPECT_EQ(target.Image().pixelColor(blue), QColor(Qt::blue)) << c.x << "," << c.y;
      }
      // Copying past an edge must clip and not enlarge the target.
      EXPECT_EQ(target.Image().size(), QSize(40, 40));
    }
  }
}

TEST(PictureBoxTest, PaintShowsTheImage) {
  PictureBox box;
  box.resize(20, 20);
  box.SetBackColor(QColor(10, 200, 30));
  box.show();
  // grab() runs the widget's own painting, so this checks what is shown and not merely what
  // Image() holds.
  const QImage shown = box.grab().toImage();
  EXPECT_EQ(shown.pixelColor(10, 10), QColor(10, 200, 30));
}

TEST(HandlerGuardTest, AnExceptionBecomesOneMessage) {
  ScriptedPrompts prompts;
  // A handler that does not throw returns true and shows nothing. No answer is prepared for it,
  // and the count of one request below covers both calls.
  EXPECT_TRUE(RunGuarded(nullptr, QStringLiteral(u"保存できませんでした。"), [] {}));
  prompts.AnswerMessage();
  EXPECT_FALSE(RunGuarded(nullptr, QStringLiteral(u"保存できませんでした。"),
                          [] { throw std::runtime_error("「/x」を保存できません（理由）"); }));
  ASSERT_EQ(prompts.Requests().size(), 1u);
  EXPECT_EQ(prompts.Requests()[0].title, ProgramTitle());
  // The message is the caller's sentence, a line break and then the text of the exception.
  EXPECT_EQ(prompts.Requests()[0].text.toStdU16String(), u"保存できませんでした。\n「/x」を保存できません（理由）");
}

// The millisecond count is 32 bits wide and starts again at 0. From 500 before the end, 1500 more
// give 1000, which is less than the start, but the unsigned difference is still 1500. Elapsed time
// must therefore be taken by unsigned subtraction and not by comparing two readings.
TEST(ClockTest, FakeClockCrossesTheWrap) {
  testing::FakeClock clock;
  const std::uint32_t start = TimeGetTime();
  clock.Advance(1500);
  const std::uint32_t now = TimeGetTime();
  EXPECT_LT(now, start) << "wrapped";
  EXPECT_EQ(static_cast<std::uint32_t>(now - start), 1500u);
  // From here on each reading moves the clock by 10, so two readings in a row differ by that much.
  clock.SetAutomaticStep(10);
  const std::uint32_t a = TimeGetTime();
  EXPECT_EQ(static_cast<std::uint32_t>(TimeGetTime() - a), 10u);
}

TEST(ClockTest, RealClockIsSteady) {
  const std::uint32_t a = TimeGetTime();
  const std::uint32_t b = TimeGetTime();
  // A clock that ran backwards would give a huge unsigned difference and fail here, while a wrap
  // between the two readings does no harm.
  EXPECT_LT(static_cast<std::uint32_t>(b - a), 1000u);
}

}  // namespace
}  // namespace tegami
