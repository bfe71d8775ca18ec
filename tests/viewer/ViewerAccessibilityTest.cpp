// What a screen reader finds in the viewer: the sender's name, and the
// message as far as it is shown, though the surface only holds pictures.
// (The offscreen platform has no screen reader bridge, so the events that
// announce the growing text cannot be watched here.)
#include <QAccessible>
#include <QTest>
#include <vector>

#include "ViewerFixture.h"
#include "support/AccessibleTree.h"

namespace tegami::testing {
namespace {

TEST_F(ViewerTest, TheTypewritersTextReachesAScreenReaderAsItGrows) {
  UseZeroDelays();
  const QString path = WriteMessage(Message(u"ab\r\nc").Mode(1).From(u"花子"));
  std::vector<QString> heard;

  Open(path, [&](int) { heard.push_back(AccessibleText(viewer.PictureText)); });

  EXPECT_EQ(heard, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("ab\n"),
                                         QStringLiteral("ab\nc")}));
  EXPECT_EQ(AccessibleName(viewer.PictureText), QStringLiteral(u"メッセージ"));
  EXPECT_EQ(AccessibleName(viewer.NameText), QStringLiteral(u"花子"));
  EXPECT_EQ(viewer.focusWidget(), viewer.PictureText) << "a reader announces the message when the viewer opens";
  EXPECT_EQ(UnnamedFocusableControls(&viewer), QStringList());
  // The next load starts with an empty surface, for a reader too.
  ASSERT_TRUE(viewer.UnloadForm());
  EXPECT_EQ(AccessibleText(viewer.PictureText), QString());
}

// A read-only multi-line text, whose caret follows the text's end until a
// reader moves it; the staff roll's viewport is a picture.
TEST_F(ViewerTest, TheSurfaceIsAReadOnlyTextAndTheWindowADialog) {
  UseZeroDelays();
  Open(WriteMessage(Message(u"ab\r\nc").Mode(1)));
  QAccessibleInterface* surface = QAccessible::queryAccessibleInterface(viewer.PictureText);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->role(), QAccessible::EditableText);
  EXPECT_TRUE(surface->state().readOnly);
  EXPECT_TRUE(surface->state().multiLine);
  ASSERT_NE(surface->textInterface(), nullptr);
  EXPECT_EQ(surface->textInterface()->cursorPosition(), 4);
  surface->textInterface()->setCursorPosition(1);
  EXPECT_EQ(surface->textInterface()->cursorPosition(), 1);
  EXPECT_EQ(surface->textInterface()->text(0, 3), QStringLiteral("ab\n"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(viewer.Staff)->role(), QAccessible::Graphic);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&viewer)->role(), QAccessible::Dialog);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&main)->role(), QAccessible::Window);
  ASSERT_TRUE(viewer.UnloadForm());
}

// Escape asks to close, as the close button does: refused while the message
// plays, granted once it has ended.
TEST_F(ViewerTest, EscapeClosesTheViewerOnceThePlaybackHasEnded) {
  UseZeroDelays();
  int refused = 0;
  Open(WriteMessage(Message(u"abc").Mode(1)), [&](int) {
    QTest::keyClick(viewer.PictureText, Qt::Key_Escape);
    if (viewer.IsLoaded()) ++refused;
  });
  EXPECT_EQ(refused, 3);
  ASSERT_TRUE(viewer.IsLoaded());
  QTest::keyClick(viewer.PictureText, Qt::Key_Escape);
  EXPECT_FALSE(viewer.IsLoaded());
}

TEST_F(ViewerTest, TheRollAndThePlainDisplayGiveTheWholeTextAtOnce) {
  UseZeroDelays();
  for (const std::int32_t mode : {2, 3}) {
    SCOPED_TRACE(mode);
    const QString path = WriteMessage(Message(u"一行目\r\n二行目").Mode(mode));
    std::vector<QString> heard;

    Open(path, [&](int) { heard.push_back(AccessibleText(viewer.PictureText)); });

    if (mode == 2) {
      ASSERT_FALSE(heard.empty());
      EXPECT_EQ(heard.front(), QStringLiteral(u"一行目\n二行目")) << "from the roll's first frame on";
    }
    EXPECT_EQ(AccessibleText(viewer.PictureText), QStringLiteral(u"一行目\n二行目"));
    EXPECT_TRUE(viewer.UnloadForm());
  }
}

// Only a CR followed by an LF is a line break; a lone CR stays as it is.
TEST_F(ViewerTest, AReaderFindsEachLineBreakAsOneNewline) {
  UseZeroDelays();
  const struct {
    std::u16string_view text;
    QString heard;
  } cases[] = {
      {u"\r\nab", QStringLiteral("\nab")},
      {u"a\r\n\r\nb", QStringLiteral("a\n\nb")},
      {u"a\r\r\nb", QStringLiteral("a\r\nb")},
      {u"a\rb\r", QStringLiteral("a\rb\r")},
      {u"a\n\rb\r\n", QStringLiteral("a\n\rb\n")},
  };
  for (const auto& [text, heard] : cases) {
    SCOPED_TRACE(heard.toStdString());
    Open(WriteMessage(Message(std::u16string(text)).Mode(3)));
    EXPECT_EQ(AccessibleText(viewer.PictureText), heard);
    EXPECT_TRUE(viewer.UnloadForm());
  }
}

TEST_F(ViewerTest, AWrongPasswordGivesAReaderNothing) {
  UseZeroDelays();
  prompts.AnswerInput(QStringLiteral("wrong"));
  prompts.AnswerMessage();
  Open(WriteMessage(Message(u"secret").Mode(3).Password(u"pw")));
  EXPECT_EQ(AccessibleText(viewer.PictureText), QString());
  EXPECT_EQ(AccessibleName(viewer.NameText), QString());
  EXPECT_TRUE(viewer.UnloadForm());
}

}  // namespace
}  // namespace tegami::testing
