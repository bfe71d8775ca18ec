// The key window where the key's folder refuses every change: each action
// says so, and the key in use stays as it was. Permissions stop no write of
// root, so these tests skip as root (CI runs them as an ordinary user).
#include <gtest/gtest.h>

#include <QTest>
#include <string>

#include "codec/KeyFile.h"
#include "settings/KeyDialog.h"
#include "system/NativePath.h"
#include "system/ProgramDirectory.h"
#include "support/ScriptedPrompts.h"
#include "support/SystemSupport.h"
#include "support/TempDirectory.h"

namespace tegami {
namespace {

using testing::ListFolder;
using testing::ReadFileBytes;
using testing::ScriptedPrompts;
using testing::Shown;
using testing::TempDirectory;
using testing::WriteFileBytes;

MessageRecord GroupKey(std::uint16_t first_mask) {
  MessageRecord key;
  LoadCodeTable(key);
  key.FirstMask = first_mask;
  return key;
}

class KeyDialogRefusedTest : public ::testing::Test {
 protected:
  KeyDialogRefusedTest() { SetProgramDirectoryForTesting(program.path()); }
  ~KeyDialogRefusedTest() override {
    if (dialog.IsLoaded()) dialog.UnloadForm();
    std::filesystem::permissions(program.path(), std::filesystem::perms::owner_all);
    SetProgramDirectoryForTesting({});
  }
  void SetUp() override {
    if (testing::IsPrivileged() || testing::IsWindows()) GTEST_SKIP() << "needs a folder that refuses this user";
  }
  void Refuse() {
    std::filesystem::permissions(program.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  }
  std::string LastMessage() const { return prompts.Messages().back().toStdString(); }

  TempDirectory program;
  TempDirectory files;
  ScriptedPrompts prompts;
  Form owner{FormBorder::Sizable, 4000, 3000};
  KeyDialog dialog{owner};
};

TEST_F(KeyDialogRefusedTest, NoActionChangesAKeyWhoseFolderRefusesChanges) {
  const std::filesystem::path key_file = program / u8"鍵";
  WriteFileBytes(key_file, FormatKeyFile(GroupKey(0x1111)));
  WriteFileBytes(files / "received", FormatKeyFile(GroupKey(0x2222)));
  Refuse();
  dialog.ShowForm();

  prompts.AnswerConfirm(true);
  prompts.AnswerFile(files / "copy");
  prompts.AnswerMessage();
  QTest::mouseClick(dialog.NewKey, Qt::LeftButton);
  EXPECT_NE(LastMessage().find("新しい鍵を使い始められませんでした。今までの鍵をそのまま使います。"), std::string::npos)
      << LastMessage();
  EXPECT_NE(LastMessage().find(ToUtf8(PathText(files / "copy"))), std::string::npos) << "the saved copy is named";
  MessageRecord copy;
  LoadKeyFile(files / "copy", copy);

  prompts.AnswerFile(files / "received");
  prompts.AnswerConfirm(true);
  prompts.AnswerMessage();
  QTest::mouseClick(dialog.LoadKey, Qt::LeftButton);
  EXPECT_NE(LastMessage().find("鍵を使い始められませんでした。"), std::string::npos) << LastMessage();

  prompts.AnswerConfirm(true);
  prompts.AnswerMessage();
  QTest::mouseClick(dialog.BuiltInKey, Qt::LeftButton);
  EXPECT_NE(LastMessage().find("共通の鍵に戻せませんでした。"), std::string::npos) << LastMessage();

  EXPECT_EQ(ListFolder(program.path()), "鍵");
  EXPECT_EQ(ReadFileBytes(key_file), FormatKeyFile(GroupKey(0x1111)));
  EXPECT_EQ(dialog.KeyKind->Caption(), QStringLiteral(u"使っている鍵: グループの鍵"));
}

TEST_F(KeyDialogRefusedTest, ANewKeyThatCannotBeWrittenLeavesTheBuiltInKey) {
  Refuse();
  dialog.ShowForm();
  prompts.AnswerFile(files / "copy");
  prompts.AnswerMessage();
  QTest::mouseClick(dialog.NewKey, Qt::LeftButton);
  EXPECT_NE(LastMessage().find("新しい鍵を使い始められませんでした。"), std::string::npos) << LastMessage();
  EXPECT_EQ(ListFolder(program.path()), "");
  EXPECT_EQ(dialog.KeyKind->Caption(), QStringLiteral(u"使っている鍵: 共通の鍵（組み込み）"));
}

// A key file whose folder may not be searched cannot be told missing: the
// program refuses letters rather than fall back to the built-in key, and the
// window says so instead of showing the built-in key.
TEST_F(KeyDialogRefusedTest, AKeyFileThatCannotBeLookedUpIsAKeyThatDoesNotRead) {
  WriteFileBytes(program / u8"鍵", FormatKeyFile(GroupKey(0x1111)));
  std::filesystem::permissions(program.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  MessageRecord key;
  EXPECT_THROW(LoadProgramCodeTable(key), KeyFileError);

  dialog.ShowForm();
  EXPECT_EQ(dialog.KeyKind->Caption(), QStringLiteral(u"使っている鍵: グループの鍵"));
  EXPECT_FALSE(dialog.Problem->text().isEmpty());
  EXPECT_EQ(dialog.KeyPlace->text(), Shown(program / u8"鍵"));
}

}  // namespace
}  // namespace tegami
