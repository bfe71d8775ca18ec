// A message marked for erasing whose file cannot be removed: the user is
// told, and the message is shown all the same. On Linux a folder that its
// user may read but not change refuses the removal, and root changes any
// folder, so the test needs an ordinary user there; on Windows the file's
// read-only attribute refuses it.
#include <filesystem>

#include "ViewerFixture.h"
#include "system/NativePath.h"
#include "support/SystemSupport.h"

namespace tegami::testing {
namespace {

TEST_F(ViewerTest, FileThatCannotBeErasedIsReportedAndTheMessageStillPlays) {
  if (IsPrivileged()) GTEST_SKIP() << "needs an ordinary user; .ci/run runs the unprivileged label as one";
  UseZeroDelays();
  const QString path = WriteMessage(Message(u"abc").Mode(1).Erase().Password(u"pw"));
  const std::string bytes = ReadFileBytes(NativePath(path.toStdU16String()));
  prompts.AnswerMessage();
  prompts.AnswerInput(QStringLiteral("pw"));

  std::vector<std::int32_t> counters;
  {
    const RefusedRemoval refused(NativePath(path.toStdU16String()));
    counters = Open(path);
  }

  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_TRUE(prompts.Messages()[0].contains(path)) << prompts.Messages()[0].toStdString();
  EXPECT_TRUE(prompts.Messages()[0].contains(QStringLiteral(u"消去できません"))) << prompts.Messages()[0].toStdString();
  EXPECT_EQ(counters, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(viewer.Caption(), path);
  EXPECT_EQ(ReadFileBytes(NativePath(path.toStdU16String())), bytes);
  EXPECT_TRUE(viewer.UnloadForm());
}

}  // namespace
}  // namespace tegami::testing
