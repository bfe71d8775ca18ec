// FormMain as the program starts it: its controls, menus and fonts, the
// new-file item and the items that show the other windows. The end of the
// program is in EndDuringPlaybackTest.cpp.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include "ComposerFixture.h"
#include "platform/Fonts.h"
#include "platform/ProgramEnd.h"
#include "platform/Twips.h"

namespace tegami::testing {
namespace {

using FormMainTest = ComposerTest;

// A window that counts its loads, as the viewer and the speed dialog would.
class CountingWindow : public Form {
 public:
  CountingWindow() : Form(FormBorder::FixedToolWindow, 3000, 1500) {}
  // Counts loads, not showings: ItemsShowTheirWindowsLoadingThemOnce triggers the same item twice
  // and still expects 1, because a window that stays loaded is just shown again.
  int loads = 0;

 protected:
  void OnLoad() override { ++loads; }
};

// The position is relative to the parent widget, because ExpectPlaced compares it with
// QWidget::pos().
struct Placement {
  const char* name;
  int left, top, width, height;  // twips
};

// Finds the widget by its object name, so changing that name fails here even when the member
// pointer still works. The ASSERT leaves just this helper; the calling test goes on with its next
// line. check_size is false for a label, whose size depends on its font and caption.
void ExpectPlaced(const QWidget& window, const Placement& p, bool check_size) {
  const auto* widget = window.findChild<const QWidget*>(QLatin1String(p.name));
  ASSERT_NE(widget, nullptr) << p.name;
  EXPECT_EQ(widget->pos(), QPoint(TwipsToPixels(p.left), TwipsToPixels(p.top))) << p.name;
  if (check_size) {
    EXPECT_EQ(widget->size(), QSize(TwipsToPixels(p.width), TwipsToPixels(p.height))) << p.name;
  }
}

TEST_F(FormMainTest, StartsUntitledWithItsControlsInPlace) {
  EXPECT_EQ(main.Caption(), QStringLiteral(u"無題"));
  EXPECT_TRUE(main.isVisible());
  EXPECT_EQ(main.Client()->size(), QSize(TwipsToPixels(5055), TwipsToPixels(5925)));
  EXPECT_EQ(main.NameBox->Text(), QString());
  EXPECT_EQ(main.Text->Text(), QString());
  // Tag holds the snapshot that the save item takes of a box, so both are empty until that item
  // has run.
  EXPECT_EQ(main.NameBox->Tag, QString());
  EXPECT_EQ(main.Text->Tag, QString());
  EXPECT_FALSE(main.windowIcon().isNull());
  EXPECT_EQ(main.YourName->Caption(), QStringLiteral("Name:"));
  EXPECT_EQ(main.Text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(main.Text->lineWrapMode(), QPlainTextEdit::WidgetWidth);

  for (const Placement& p : {Placement{"NameBox", 3240, 240, 1695, 270}, Placement{"Text", 120, 720, 4815, 4815}}) {
    ExpectPlaced(main, p, true);
  }
  // The two zeros are placeholders that are not compared, since check_size is false.
  ExpectPlaced(main, {"YourName", 2760, 270, 0, 0}, false);
  // The footer stands at 5760 twips, or higher when its font is too tall to
  // fit below that, but never over Text.
  EXPECT_EQ(main.Copy->x(), TwipsToPixels(840));
  EXPECT_LE(main.Copy->y(), TwipsToPixels(5760));
  // QRect::bottom() is the last row that still belongs to Text, so a strictly greater y is enough
  // to rule out an overlap. In twips, Text ends at 720 + 4815 = 5535, which leaves 225 before the
  // footer's usual place at 5760.
  EXPECT_GT(main.Copy->y(), main.Text->geometry().bottom());
  EXPECT_TRUE(main.Client()->rect().contains(main.Copy->geometry())) << main.Copy->geometry().bottom();

  // A larger window must leave both boxes at their place and size. A layout that stretched them
  // would pass the checks above and fail here.
  main.resize(main.width() + 200, main.height() + 150);
  ExpectPlaced(main, {"NameBox", 3240, 240, 1695, 270}, true);
  ExpectPlaced(main, {"Text", 120, 720, 4815, 4815}, true);
}

TEST_F(FormMainTest, FontsAreGothicExceptTheFooter) {
  const QFont gothic = GothicFont();
  // The casts give the braced list one element type; with three different pointer types the loop
  // could not deduce it.
  for (const QWidget* widget : {static_cast<const QWidget*>(main.NameBox), static_cast<const QWidget*>(main.Text),
                                static_cast<const QWidget*>(main.YourName)}) {
    EXPECT_EQ(widget->font().family(), gothic.family()) << widget->objectName().toStdString();
    EXPECT_EQ(widget->font().pointSize(), 9) << widget->objectName().toStdString();
  }
  EXPECT_EQ(main.Copy->font().family(), MinchoFont().family());
  EXPECT_EQ(main.Copy->font().pointSize(), 9);
}

TEST_F(FormMainTest, MenusCarryTheirCaptionsInOrder) {
  const auto menus = main.MenuBar->actions();
  ASSERT_EQ(menus.size(), 2);
  EXPECT_EQ(menus[0]->text(), QStringLiteral(u"ファイル"));
  EXPECT_EQ(menus[1]->text(), QStringLiteral(u"オプション"));

  QStringList items;
  // A separator is written as "-" so that its position in the menu is compared along with the
  // captions.
  for (const QAction* item : main.File->actions()) items << (item->isSeparator() ? QStringLiteral("-") : item->text());
  // The extra parentheses keep the commas inside the braces from being taken as further arguments
  // of the macro.
  EXPECT_EQ(items, (QStringList{QStringLiteral(u"新規作成"), QStringLiteral(u"開く"), QStringLiteral(u"名前を付けて保存"),
                                QStringLiteral("-"), QStringLiteral(u"閉じる")}));
  ASSERT_EQ(main.Ooption->actions().size(), 2);
  EXPECT_EQ(main.Ooption->actions()[0]->text(), QStringLiteral(u"速度変更"));
  // One item more than the speed dialog's, after it.
  EXPECT_EQ(main.Ooption->actions()[1], main.Option2);
  EXPECT_EQ(main.Option2->text(), QStringLiteral(u"鍵…"));
  for (const QAction* item : main.File->actions() + main.Ooption->actions()) EXPECT_TRUE(item->isEnabled());
}

// The keys stand beside the captions (the menu shows an item's first key);
// each runs its item while the main window is active.
TEST_F(FormMainTest, ShortcutsRunTheirItems) {
  // Stands in for the viewer so that Ctrl+O has a window to show; its load count is checked after
  // the loop.
  CountingWindow viewer;
  main.SetViewer(&viewer);
  struct Case {
    QAction* item;
    QList<QKeySequence> keys;
  };
  // An empty list states that the item has no shortcut, which the comparison with shortcuts()
  // checks too. The order of the keys matters: Ctrl+Shift+S has to come first for Saveas. Close
  // stands last because its key ends the program.
  const Case cases[] = {
      {main.NewFile, {QKeySequence(QStringLiteral("Ctrl+N"))}},
      {main.Open, {QKeySequence(QStringLiteral("Ctrl+O"))}},
      {main.Saveas, {QKeySequence(QStringLiteral("Ctrl+Shift+S")), QKeySequence(QStringLiteral("Ctrl+S"))}},
      {main.Option1, {}},
      {main.Option2, {}},
      {main.Close, {QKeySequence(QStringLiteral("Ctrl+Q"))}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item->text().toStdString());
    EXPECT_EQ(c.item->shortcuts(), c.keys);
    for (const QKeySequence& key : c.keys) {
      // The ending flag outlives the key that set it, so it is cleared before another key is
      // tried. Ctrl+Q is the last key of the table, which leaves the flag set for the check after
      // the loop.
      if (IsProgramEnding()) ResetProgramEndingForTesting();
      // An earlier key may have opened another window. The main window is shown and activated
      // again because these shortcuts work while it is the active one.
      main.ShowForm();
      QApplication::setActiveWindow(&main);
      // A new spy for each key starts counting at 0. Exactly one run also rules out a key shared
      // with another item, since Qt triggers neither action when a shortcut is ambiguous.
      QSignalSpy runs(c.item, &QAction::triggered);
      QTest::keySequence(main.NameBox, key);
      EXPECT_EQ(runs.count(), 1) << key.toString().toStdString();
      // Saveas has two keys, and closing the dialog lets the second one start from the same state
      // as the first.
      if (dialog.IsLoaded()) dialog.UnloadForm();
    }
  }
  EXPECT_EQ(viewer.loads, 1);
  EXPECT_TRUE(IsProgramEnding()) << "Ctrl+Q ended the program";
}

// Alt+F and Alt+O open their menus and F10 the first, from either box,
// typing nothing; the captions carry no access key.
TEST_F(FormMainTest, AltFAltOAndF10OpenTheMenus) {
  struct Case {
    QKeySequence key;
    QMenu* menu;
  };
  const Case cases[] = {{QKeySequence(Qt::ALT | Qt::Key_F), main.File},
                        {QKeySequence(Qt::ALT | Qt::Key_O), main.Ooption},
                        {QKeySequence(Qt::Key_F10), main.File}};
  for (QWidget* box : {static_cast<QWidget*>(main.NameBox), static_cast<QWidget*>(main.Text)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.key.toString().toStdString());
      QApplication::setActiveWindow(&main);
      box->setFocus();
      QTest::keySequence(box, c.key);
      // The active action shows which menu the bar has opened, so a key that opened the wrong menu
      // fails here.
      EXPECT_EQ(main.MenuBar->activeAction(), c.menu->menuAction());
      EXPECT_TRUE(c.menu->isVisible());
      // An open popup takes the keyboard, so it has to be hidden before the next key is sent to a
      // box.
      c.menu->hide();
    }
  }
  EXPECT_EQ(main.NameBox->Text(), QString());
  EXPECT_EQ(main.Text->Text(), QString());
  EXPECT_EQ(main.File->title(), QStringLiteral(u"ファイル"));
  EXPECT_EQ(main.Ooption->title(), QStringLiteral(u"オプション"));
}

TEST_F(FormMainTest, FocusStartsInNameBoxAndTabMovesToText) {
  // QApplication::focusWidget() reports a widget of the active window, so the activation has to
  // come before the first check.
  QApplication::setActiveWindow(&main);
  EXPECT_EQ(QApplication::focusWidget(), main.NameBox);
  QTest::keyClick(main.NameBox, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), main.Text);
}

TEST_F(FormMainTest, NewFileClearsBoxesAndCaptionButNotTheSnapshot) {
  Type(main.NameBox, QStringLiteral(u"花子"));
  Type(main.Text, QStringLiteral(u"保存した本文"));
  ChooseSaveas();
  const QString path = PathFor("saved.dtrs");
  SaveAs(path);
  ASSERT_EQ(main.Caption(), path);

  // The new-file item empties what the user sees but leaves the Tags, from which an open
  // SaveOption still saves.
  main.NewFile->trigger();
  EXPECT_EQ(main.NameBox->Text(), QString());
  EXPECT_EQ(main.Text->Text(), QString());
  EXPECT_EQ(main.Caption(), QStringLiteral(u"無題"));
  EXPECT_EQ(main.NameBox->Tag, QStringLiteral(u"花子"));
  EXPECT_EQ(main.Text->Tag, QStringLiteral(u"保存した本文"));
}

TEST_F(FormMainTest, NewFileLeavesAnOpenSaveOptionWithItsSnapshot) {
  Type(main.Text, QStringLiteral(u"消す前"));
  ChooseSaveas();
  // Text is empty from here on, yet the file must hold 消す前, the text at the time of the save item.
  main.NewFile->trigger();
  ASSERT_TRUE(dialog.isVisible());

  const QString path = PathFor("kept.dtrs");
  SaveAs(path);
  EXPECT_EQ(ReadBack(path).DecodedText, u"消す前");
}

TEST_F(FormMainTest, ItemsShowTheirWindowsLoadingThemOnce) {
  CountingWindow viewer;
  CountingWindow speed;
  CountingWindow key;
  main.SetViewer(&viewer);
  main.SetSpeedDialog(&speed);
  // The key window is supplied through a function rather than a pointer. This one returns the same
  // object at each call, so a second load would show in its count.
  main.SetKeyDialog([&key]() -> Form* { return &key; });

  main.Open->trigger();
  main.Option1->trigger();
  main.Option2->trigger();
  // The second round finds the three windows still loaded, so the counts must stay at 1.
  main.Open->trigger();
  main.Option1->trigger();
  main.Option2->trigger();
  EXPECT_EQ(viewer.loads, 1);
  EXPECT_EQ(speed.loads, 1);
  EXPECT_EQ(key.loads, 1);
  EXPECT_TRUE(viewer.isVisible());
  EXPECT_TRUE(speed.isVisible());
  EXPECT_TRUE(key.isVisible());
}

}  // namespace
}  // namespace tegami::testing
