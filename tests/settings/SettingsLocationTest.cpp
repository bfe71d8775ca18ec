// Where the settings file and the key file live: beside the program when its
// folder can be written, else in the user's configuration folder, with the
// same bytes either way.
#include <gtest/gtest.h>

#include <QTest>
#include <ostream>
#include <string>

#include "codec/KeyFile.h"
#include "codec/CodecTestSupport.h"
#include "system/ProgramDirectory.h"
#include "system/SettingsDirectory.h"
#include "settings/Options.h"
#include "settings/SettingsFile.h"
#include "support/ScriptedPrompts.h"
#include "support/SystemSupport.h"
#include "support/TempDirectory.h"

namespace tegami {
namespace {

using testing::ListFolder;
using testing::ReadFileBytes;
using testing::ScriptedPrompts;
using testing::TempDirectory;
using testing::WriteFileBytes;
namespace fs = std::filesystem;

constexpr const char* kDefaultFile = " 100 \r\n 50 \r\n";

// How the program's folder is made unwritable.
enum class Unwritable { kReadOnly, kGone };
const char* Name(Unwritable kind) { return kind == Unwritable::kReadOnly ? "ReadOnly" : "Gone"; }
void PrintTo(Unwritable kind, std::ostream* out) { *out << Name(kind); }

class SettingsLocationTest : public ::testing::TestWithParam<Unwritable> {
 protected:
  SettingsLocationTest() {
    SetProgramDirectoryForTesting(program.path());
    SetUserConfigDirectory(Config());
  }
  ~SettingsLocationTest() override {
    if (options.IsLoaded()) options.UnloadForm();
    SetProgramDirectoryForTesting({});
    SetUserConfigDirectory({});
    std::error_code ignored;
    fs::permissions(program.path(), fs::perms::owner_all, ignored);
  }

  fs::path Config() const { return home / ".config" / "tegami"; }

  // Makes the program's folder one that this user cannot write; false (and a
  // skip) where this process would write it anyway.
  bool MakeProgramFolderUnwritable() {
    if (GetParam() == Unwritable::kGone) {
      SetProgramDirectoryForTesting(program / "gone");
      return true;
    }
    // A read-only attribute does not stop writing into a Windows folder.
    if (testing::IsPrivileged() || testing::IsWindows()) return false;
    fs::permissions(program.path(), fs::perms::owner_read | fs::perms::owner_exec);
    return true;
  }

  std::string Boxes() const {
    return (options.TStext->Text() + QLatin1Char('|') + options.SStext->Text()).toStdString();
  }

  TempDirectory program;
  TempDirectory home;
  ScriptedPrompts prompts;
  Options options;
};

TEST_F(SettingsLocationTest, AWritableProgramFolderKeepsBothFilesAndNoTrace) {
  EXPECT_EQ(SettingsFilePath(), program / u8"設定");
  EXPECT_EQ(KeyFilePath(), program / u8"鍵");
  options.ShowForm();
  EXPECT_EQ(ReadFileBytes(program / u8"設定"), kDefaultFile);
  EXPECT_EQ(ListFolder(program.path()), "設定");
  EXPECT_FALSE(fs::exists(home / ".config"));
}

TEST_P(SettingsLocationTest, AnUnwritableProgramFolderMovesBothFilesToTheConfigFolder) {
  if (!MakeProgramFolderUnwritable()) {
    GTEST_SKIP() << (testing::IsWindows() ? "a read-only attribute does not stop writing into a Windows folder"
                                          : "needs an ordinary user; .ci/run runs the unprivileged label as one");
  }
  EXPECT_EQ(SettingsFilePath(), Config() / u8"設定");
  EXPECT_EQ(KeyFilePath(), Config() / u8"鍵");
  if (!testing::IsWindows()) {  // Windows keeps no permission bits
    EXPECT_EQ(fs::status(Config()).permissions(), fs::perms::owner_all);
  }

  // The speed dialog creates the default file there and saves into it, with
  // the bytes it always writes.
  options.ShowForm();
  EXPECT_EQ(Boxes(), "100|50");
  EXPECT_TRUE(prompts.Messages().empty()) << prompts.Messages()[0].toStdString();
  EXPECT_EQ(ReadFileBytes(Config() / u8"設定"), kDefaultFile);
  options.TStext->SetText(QStringLiteral("-5"));
  options.SStext->SetText(QStringLiteral("0"));
  QTest::mouseClick(options.OK, Qt::LeftButton);
  EXPECT_FALSE(options.IsLoaded());
  EXPECT_EQ(ReadFileBytes(Config() / u8"設定"), "-5 \r\n 0 \r\n");
  options.ShowForm();
  EXPECT_EQ(Boxes(), "-5|0");
  EXPECT_EQ(ListFolder(program.path()), "");

  // The key file is read from there too.
  WriteFileBytes(Config() / u8"鍵", FormatKeyFile(testing::MultiCharacterKey()));
  MessageRecord record;
  LoadProgramCodeTable(record);
  EXPECT_EQ(record.MinusCode, u"Neg");
}

INSTANTIATE_TEST_SUITE_P(Kinds, SettingsLocationTest, ::testing::Values(Unwritable::kReadOnly, Unwritable::kGone),
                         [](const auto& info) { return std::string(Name(info.param)); });

TEST_F(SettingsLocationTest, WithoutAConfigFolderTheProgramFolderStays) {
  SetUserConfigDirectory({});
  SetProgramDirectoryForTesting(program / "gone");
  EXPECT_EQ(SettingsFilePath(), program / "gone" / u8"設定");
}

}  // namespace
}  // namespace tegami
