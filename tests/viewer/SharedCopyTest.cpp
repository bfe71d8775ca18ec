// The viewer of a copy whose folder takes no writes (here: marked as an
// install for all users, which holds for root too) plays at the speeds and
// reads with the key that an administrator put beside it, and creates nothing
// until the user saves files of their own.

#include <filesystem>

#include "ViewerFixture.h"
#include "codec/CipherDecode.h"
#include "codec/KeyFile.h"
#include "platform/Controls.h"
#include "system/NativePath.h"
#include "system/SettingsDirectory.h"

namespace tegami::testing {
namespace {

MessageRecord GroupKey() {
  MessageRecord key;
  key.FirstMask = 0x2468;
  key.SecondMask = 0x1357;
  key.MinusCode = u"x7";
  key.DigitCodes = {u"3", u"0", u"8", u"1", u"9", u"4", u"6", u"2", u"7", u"5"};
  return key;
}

class SharedCopyTest : public ViewerTest {
 protected:
  SharedCopyTest() {
    WriteFileBytes(program.path() / NativePath(kSystemWideInstallMarker), "installed for all users\n");
    SetUserConfigDirectory(Config());
  }
  ~SharedCopyTest() override { SetUserConfigDirectory({}); }

  std::filesystem::path Config() const { return home / ".config" / "tegami"; }

  TempDirectory home;
};

TEST_F(SharedCopyTest, PlaysAndReadsWithWhatStandsBesideTheProgram) {
  WriteFileBytes(program / u8"設定", " 250 \r\n 30 \r\n");
  WriteFileBytes(program / u8"鍵", FormatKeyFile(GroupKey()));
  const QString path = WriteMessage(GroupKey(), Message(u"グループの手紙").From(u"幹事"), "group.dtrs");

  Open(path);

  EXPECT_TRUE(prompts.Messages().empty()) << prompts.Messages()[0].toStdString();
  EXPECT_EQ(viewer.TimeStampDelay(), 250);
  EXPECT_EQ(viewer.StaffScrollDelay(), 30);
  EXPECT_EQ(viewer.NameText->Caption(), QStringLiteral(u"幹事"));
  EXPECT_TRUE(viewer.Record().DecodedText == u"グループの手紙");
  EXPECT_FALSE(std::filesystem::exists(home / ".config")) << "nothing is written for the user yet";
  EXPECT_EQ(ListFolder(program.path()), "system-wide-install 設定 鍵");
  EXPECT_TRUE(viewer.UnloadForm());
}

TEST_F(SharedCopyTest, MissingSettingsAreCreatedForTheUserAndNeverBesideTheProgram) {
  Open(WriteMessage(Message(u"x")));

  EXPECT_EQ(viewer.TimeStampDelay(), 100);
  EXPECT_EQ(viewer.StaffScrollDelay(), 50);
  EXPECT_EQ(ReadFileBytes(Config() / u8"設定"), " 100 \r\n 50 \r\n");
  EXPECT_EQ(ListFolder(program.path()), "system-wide-install");
  EXPECT_TRUE(viewer.UnloadForm());
}

}  // namespace
}  // namespace tegami::testing
