// The viewer and the files it is given: hostile settings files, and erasing a
// message opened through a link.
#include <filesystem>

#include "ViewerFixture.h"
#include "system/NativePath.h"
#include "system/ProgramDirectory.h"
#include "settings/SettingsFile.h"
#include "support/HostileFiles.h"
#include "support/SystemSupport.h"

namespace tegami::testing {
namespace {

// Never a hang and never a file created over what is there: the viewer plays
// at the delays it read before, or at the defaults behind a link whose target
// is gone, and says nothing (the speed dialog reports the file).
TEST_F(ViewerTest, HostileSettingsFilesNeitherHoldUpNorChangeAnything) {
  WriteFileBytes(SettingsPath(), " 30 \r\n 40 \r\n");
  const QString path = WriteMessage(Message(u"x").Mode(3));
  Open(path);
  ASSERT_TRUE(viewer.UnloadForm());

  for (const auto& hostile : HostileFiles(" 7 \r\n 8 \r\n" + std::string(kMaxSettingsFileSize, ' '))) {
    SCOPED_TRACE(hostile.name);
    TempDirectory folder;
    SetProgramDirectoryForTesting(folder.path());
    hostile.make(folder / u8"設定");
    const std::string before = ListFolder(folder.path());

    Open(path);

    EXPECT_EQ(viewer.Caption(), path);
    EXPECT_EQ(viewer.TimeStampDelay(), hostile.dangling_link ? 100 : 30);
    EXPECT_EQ(viewer.StaffScrollDelay(), hostile.dangling_link ? 50 : 40);
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(ListFolder(folder.path()), before);
    EXPECT_FALSE(std::filesystem::exists(folder / "gone"));
    ASSERT_TRUE(viewer.UnloadForm());
    SetProgramDirectoryForTesting(program.path());
    // The defaults of a dangling link's load are what the next one keeps.
    WriteFileBytes(SettingsPath(), " 30 \r\n 40 \r\n");
    Open(path);
    ASSERT_TRUE(viewer.UnloadForm());
  }
}

TEST_F(ViewerTest, AMessageOpenedThroughALinkIsErasedWithTheLink) {
  if (!CanMakeSymbolicLinks()) GTEST_SKIP() << kNoSymbolicLinks;
  UseZeroDelays();
  const QString message = WriteMessage(Message(u"abc").Erase());
  const std::filesystem::path link = files / "link.dtrs";
  std::filesystem::create_symlink(NativePath(message.toStdU16String()), link);
  const QString opened = QString::fromStdU16String(PathText(link));

  Open(opened);

  EXPECT_TRUE(prompts.Messages().empty());
  EXPECT_EQ(viewer.Caption(), opened);
  EXPECT_EQ(viewer.Record().DecodedText, u"abc");
  EXPECT_EQ(ListFolder(files.path()), "");
}

}  // namespace
}  // namespace tegami::testing
