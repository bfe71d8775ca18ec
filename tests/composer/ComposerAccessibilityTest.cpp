// What a screen reader finds in the composer's windows: every control that
// takes the focus has a name, and each name is the one its label shows.
#include <QAccessible>

#include "ComposerFixture.h"
#include "support/AccessibleTree.h"

namespace tegami::testing {
namespace {

using ComposerAccessibilityTest = ComposerTest;

struct Named {
  QWidget* control;
  const char16_t* name;
};

void ExpectNames(std::initializer_list<Named> controls) {
  for (const Named& c : controls) {
    EXPECT_EQ(AccessibleName(c.control), QString::fromUtf16(c.name)) << c.control->objectName().toStdString();
  }
}

TEST_F(ComposerAccessibilityTest, MainWindowBoxesAreNamed) {
  EXPECT_EQ(UnnamedFocusableControls(&main), QStringList());
  ExpectNames({{main.NameBox, u"Name:"}, {main.Text, u"メッセージ"}});
  EXPECT_EQ(main.YourName->buddy(), main.NameBox) << "the label is tied to its box";
}

// The option buttons show no text of their own: each is announced by the
// label beside it, and by the frame it looks a member of, OptionDeleteFile2
// too, which lies outside that frame.
TEST_F(ComposerAccessibilityTest, SaveOptionControlsAreNamedByTheirLabels) {
  ChooseSaveas();
  EXPECT_EQ(UnnamedFocusableControls(&dialog), QStringList());
  ExpectNames({{dialog.Hyouji1, u"タイムスタンプ表示"},
               {dialog.Hyouji2, u"スタッフロール表示"},
               {dialog.Hyouji3, u"なし"},
               {dialog.OptionDeleteFile1, u"消去する"},
               {dialog.OptionDeleteFile2, u"消去しない"},
               {dialog.PassWordText, u"PassWord"},
               {dialog.OK, u"OK"},
               {dialog.Cancel, u"Cancel"},
               {dialog.Try, u"試す"}});
  const auto description = [](QWidget* control) {
    return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Description);
  };
  EXPECT_EQ(description(dialog.Hyouji2), QStringLiteral(u"表示設定"));
  EXPECT_EQ(description(dialog.OptionDeleteFile2), QStringLiteral(u"ファイルの消去"));
  EXPECT_EQ(description(dialog.PassWordText), QStringLiteral(u"空欄の場合はPassWordをかけません。"));
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(dialog.Hyouji3)->state().checked);
}

}  // namespace
}  // namespace tegami::testing
