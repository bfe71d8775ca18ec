// A message marked for erasing whose file cannot be removed: the user is
// told, and the message is shown all the same. A folder that its user may
// read but not change refuses the removal; root changes any folder, so the
// test needs an ordinary user.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "ViewerFixture.h"
#include "platform/NativePath.h"

namespace tegami::testing {
namespace {

// The folder is read-only while the object lives.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::filesystem::path& folder) : folder_(folder) {
    EXPECT_EQ(::chmod(folder_.c_str(), 0555), 0) << folder_;
  }
  ~ReadOnlyFolder() { ::chmod(folder_.c_str(), 0755); }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

 private:
  std::filesystem::path folder_;
};

TEST_F(ViewerTest, FileThatCannotBeErasedIsReportedAndTheMessageStillPlays) {
  if (::geteuid() == 0) GTEST_SKIP() << "needs an ordinary user; .ci/run runs the unprivileged label as one";
  UseZeroDelays();
  const QString path = WriteMessage(Message(u"abc").Mode(1).Erase().Password(u"pw"));
  const std::string bytes = ReadFileBytes(NativePath(path.toStdU16String()));
  prompts.AnswerMessage();
  prompts.AnswerInput(QStringLiteral("pw"));

  std::vector<std::int32_t> counters;
  {
    const ReadOnlyFolder read_only(files.path());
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
