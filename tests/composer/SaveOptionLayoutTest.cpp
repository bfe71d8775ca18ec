// SaveOption's controls: their containers, places, captions, fonts and tab
// order, as the dialog comes up from the save item.
#include <QApplication>
#include <QTest>

#include "ComposerFixture.h"
#include "platform/Fonts.h"
#include "platform/Twips.h"

namespace tegami::testing {
namespace {

// One row of the expected layout. The position is relative to the named parent, and a width of 0
// means that the size is not compared.
struct ControlCase {
  const char* name;
  const char* parent;  // "" for the window's client area
  int left, top, width, height;  // twips; a label sizes itself
  QString caption;               // a frame's title or a label's caption
  bool gothic;                   // the frames' font, else the window's own
};

using SaveOptionLayoutTest = ComposerTest;

TEST_F(SaveOptionLayoutTest, ControlsStandInTheirContainersWithTheirCaptionsAndFonts) {
  // OptionDeleteFile2 is the odd row: it is a child of the client area although it appears inside
  // the DeleteFile frame. The frame stands at 120, 1320 and the button at 240, 1800, which is 120,
  // 480 within the frame and so level with DeleteFiletext2 at 480, 480. Giving it the frame as
  // parent would need new coordinates and would change its font.
  const ControlCase cases[] = {
      {"Hyouji", "", 120, 120, 2655, 975, QStringLiteral(u"表示設定"), true},
      {"Hyouji1", "Hyouji", 120, 240, 255, 180, {}, true},
      {"Hyoujitext1", "Hyouji", 480, 240, 0, 0, QStringLiteral(u"タイムスタンプ表示"), true},
      {"Hyouji2", "Hyouji", 120, 480, 255, 180, {}, true},
      {"Hyoujitext2", "Hyouji", 480, 480, 0, 0, QStringLiteral(u"スタッフロール表示"), true},
      {"Hyouji3", "Hyouji", 120, 720, 255, 180, {}, true},
      {"Hyoujitext3", "Hyouji", 480, 720, 0, 0, QStringLiteral(u"なし"), true},
      {"DeleteFile", "", 120, 1320, 2655, 735, QStringLiteral(u"ファイルの消去"), true},
      {"OptionDeleteFile1", "DeleteFile", 120, 240, 255, 180, {}, true},
      {"DeleteFiletext1", "DeleteFile", 480, 240, 0, 0, QStringLiteral(u"消去する"), true},
      {"OptionDeleteFile2", "", 240, 1800, 255, 180, {}, false},
      {"DeleteFiletext2", "DeleteFile", 480, 480, 0, 0, QStringLiteral(u"消去しない"), true},
      {"PassWord", "", 120, 2280, 2655, 615, QStringLiteral(u"PassWord"), true},
      {"PassWordText", "PassWord", 240, 240, 2175, 270, {}, true},
      {"OK", "", 1200, 3000, 735, 375, QStringLiteral("OK"), false},
      {"Cancel", "", 2040, 3000, 735, 375, QStringLiteral("Cancel"), false},
      {"Try", "", 120, 3000, 735, 375, QStringLiteral(u"試す"), false},
  };
  ChooseSaveas();
  EXPECT_EQ(dialog.Caption(), QStringLiteral(u"設定"));
  EXPECT_EQ(dialog.Client()->size(), QSize(TwipsToPixels(2880), TwipsToPixels(3450)));
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto* control = dialog.findChild<QWidget*>(QLatin1String(c.name));
    ASSERT_NE(control, nullptr);
    // An empty name stands for the client area. A name that is not found gives null, which then
    // fails the comparison with the real parent.
    const QWidget* parent = *c.parent ? dialog.findChild<QWidget*>(QLatin1String(c.parent)) : dialog.Client();
    EXPECT_EQ(control->parentWidget(), parent);
    EXPECT_EQ(control->pos(), QPoint(TwipsToPixels(c.left), TwipsToPixels(c.top)));
    if (c.width > 0) {
      EXPECT_EQ(control->size(), QSize(TwipsToPixels(c.width), TwipsToPixels(c.height)));
    }
    // The widget's own class decides which caption is compared. Option buttons and the password
    // box match none of the three casts, so their rows leave the caption empty.
    if (auto* label = qobject_cast<Label*>(control)) {
      EXPECT_EQ(label->Caption(), c.caption);
    }
    if (auto* frame = qobject_cast<Frame*>(control)) {
      EXPECT_EQ(frame->title(), c.caption);
    }
    if (auto* button = qobject_cast<CommandButton*>(control)) {
      EXPECT_EQ(button->text(), c.caption);
      // With either property set, Enter pressed in another control could set off the button.
      // EnterAndEscapePressNeitherButton checks the same rule by pressing the keys.
      EXPECT_FALSE(button->isDefault());
      EXPECT_FALSE(button->autoDefault());
    }
    const QFont expected = c.gothic ? GothicFont() : QApplication::font();
    EXPECT_EQ(control->font().family(), expected.family());
    EXPECT_EQ(control->font().pointSize(), expected.pointSize());
  }
  // Drawn above the frame it seems to belong to.
  const QObjectList& stack = dialog.Client()->children();
  // Qt paints later siblings over earlier ones. Both widgets are direct children of the client
  // area, so their indexes tell which is on top; below the frame, the button would be covered.
  EXPECT_GT(stack.indexOf(dialog.OptionDeleteFile2), stack.indexOf(dialog.DeleteFile));
}

TEST_F(SaveOptionLayoutTest, TabGoesThroughTheButtonsThePasswordAndOkAndCancel) {
  ChooseSaveas();
  QApplication::setActiveWindow(&dialog);
  // Each option button is a tab stop of its own, even within a group. The list ends with Hyouji1
  // again to show that the order wraps around, so its ten entries take nine Tab presses.
  const QWidget* expected[] = {dialog.Hyouji1,           dialog.Hyouji2,      dialog.Hyouji3, dialog.OptionDeleteFile1,
                               dialog.OptionDeleteFile2, dialog.PassWordText, dialog.OK,      dialog.Cancel,
                               dialog.Try,               dialog.Hyouji1};
  EXPECT_EQ(QApplication::focusWidget(), expected[0]);
  for (std::size_t i = 1; i < std::size(expected); ++i) {
    // The key goes to whichever widget has the focus now, as it would for a user, so each step
    // depends on the one before it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), expected[i]) << "after " << i << " Tab presses";
  }
}

// Every load starts from the first control in tab order, wherever the focus
// was when the dialog closed last.
TEST_F(SaveOptionLayoutTest, FocusStartsAtHyouji1AtEveryLoad) {
  ChooseSaveas();
  QApplication::setActiveWindow(&dialog);
  // The focus is moved away from Hyouji1 before closing, so that a focus carried over to the next
  // load would be noticed.
  dialog.PassWordText->setFocus();
  Type(dialog.PassWordText, QStringLiteral("x"));
  Click(dialog.Cancel);
  ASSERT_FALSE(dialog.IsLoaded());

  ChooseSaveas();
  QApplication::setActiveWindow(&dialog);
  // The failure message tests for null first, because no widget at all may have the focus.
  EXPECT_EQ(QApplication::focusWidget(), dialog.Hyouji1)
      << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
}

TEST_F(SaveOptionLayoutTest, EnterAndEscapePressNeitherButton) {
  ChooseSaveas();
  QApplication::setActiveWindow(&dialog);
  dialog.PassWordText->setFocus();
  QTest::keyClick(dialog.PassWordText, Qt::Key_Return);
  QTest::keyClick(dialog.PassWordText, Qt::Key_Escape);
  // Still being visible shows that Escape did not act as Cancel, and the empty list of requests
  // shows that Enter did not start a save.
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(prompts.Requests().empty());
}

}  // namespace
}  // namespace tegami::testing
