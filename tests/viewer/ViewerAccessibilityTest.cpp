// What a screen reader finds in the viewer: the sender's name, and the
// message as far as it is shown, though the surface only holds pictures.
// (The offscreen platform has no screen reader bridge, so the events that
// announce the growing text cannot be watched here.)
#include <QAccessible>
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
