// Where the settings file and the key file are read and written: beside the
// program when its folder can be written and the install is no system-wide
// one; otherwise written in the user's configuration folder, and read there
// first, then beside the program. The same bytes everywhere.
#include <gtest/gtest.h>

#include <QTest>
#include <ostream>
#include <string>

#include "codec/CodecTestSupport.h"
#include "codec/KeyFile.h"
#include "settings/Options.h"
#include "settings/SettingsFile.h"
#include "support/ScriptedPrompts.h"
#include "support/SystemSupport.h"
#include "support/TempDirectory.h"
#include "system/NativePath.h"
#include "system/ProgramDirectory.h"
#include "system/SettingsDirectory.h"

namespace tegami {
namespace {

using testing::ListFolder;
using testing::ReadFileBytes;
using testing::ScriptedPrompts;
using testing::TempDirectory;
using testing::WriteFileBytes;
namespace fs = std::filesystem;

constexpr const char* kDefaultFile = " 100 \r\n 50 \r\n";
constexpr const char* kAdministratorsFile = " 250 \r\n 30 \r\n";

// Why the program's folder takes no files.
enum class Unwritable {
  kReadOnly,    // this user cannot write it
  kGone,        // it is not there (nothing can stand in it either)
  kSystemWide,  // it carries the mark of an install for all users: even root writes nothing there
};
const char* Name(Unwritable kind) {
  switch (kind) {
    case Unwritable::kReadOnly: return "ReadOnly";
    case Unwritable::kGone: return "Gone";
    case Unwritable::kSystemWide: return "SystemWide";
  }
  return "?";
}
void PrintTo(Unwritable kind, std::ostream* out) { *out << Name(kind); }

constexpr const char* kNeedsOrdinaryUser = "needs an ordinary user; CI runs the unprivileged label as one";
constexpr const char* kWindowsReadOnly = "a read-only attribute does not stop writing into a Windows folder";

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
  fs::path Program() const { return ProgramDirectory(); }

  // Makes the program's folder one that takes no files; false where this
  // process would write it anyway (the test then skips with SkipReason()).
  bool MakeProgramFolderUnwritable() {
    switch (GetParam()) {
      case Unwritable::kGone:
        SetProgramDirectoryForTesting(program / "gone");
        return true;
      case Unwritable::kSystemWide:
        WriteFileBytes(program.path() / NativePath(kSystemWideInstallMarker), "installed for all users\n");
        return true;
      case Unwritable::kReadOnly:
        if (testing::IsPrivileged() || testing::IsWindows()) return false;
        fs::permissions(program.path(), fs::perms::owner_read | fs::perms::owner_exec);
        return true;
    }
    return false;
  }
  static const char* SkipReason() { return testing::IsWindows() ? kWindowsReadOnly : kNeedsOrdinaryUser; }

  // What the program's own folder holds besides the files a test put there.
  std::string MarkerOnly() const { return GetParam() == Unwritable::kSystemWide ? "system-wide-install" : ""; }

  std::string Boxes() const {
    return (options.TStext->Text() + QLatin1Char('|') + options.SStext->Text()).toStdString();
  }
  void Accept(const char* time_stamp, const char* staff_scroll) {
    options.TStext->SetText(QString::fromLatin1(time_stamp));
    options.SStext->SetText(QString::fromLatin1(staff_scroll));
    QTest::mouseClick(options.OK, Qt::LeftButton);
    EXPECT_FALSE(options.IsLoaded());
  }
  static std::u16string MinusCodeInUse() {
    MessageRecord record;
    LoadProgramCodeTable(record);
    return record.MinusCode;
  }

  TempDirectory program;
  TempDirectory home;
  ScriptedPrompts prompts;
  Options options;
};

TEST_F(SettingsLocationTest, AWritableProgramFolderKeepsBothFilesAndNoTrace) {
  // Files of the user's in the configuration folder change nothing here.
  fs::create_directories(Config());
  WriteFileBytes(Config() / u8"設定", " 1 \r\n 2 \r\n");
  WriteFileBytes(Config() / u8"鍵", FormatKeyFile(testing::MultiCharacterKey()));
  EXPECT_EQ(SettingsFilePath(), program / u8"設定");
  EXPECT_EQ(KeyFilePath(), program / u8"鍵");
  EXPECT_EQ(KeyFileInUse(), std::nullopt);
  EXPECT_EQ(KeyFileToWrite(), program / u8"鍵");
  EXPECT_EQ(MinusCodeInUse(), u"Q4") << "the built-in key";

  options.ShowForm();
  EXPECT_EQ(Boxes(), "100|50");
  EXPECT_EQ(ReadFileBytes(program / u8"設定"), kDefaultFile);
  EXPECT_EQ(ListFolder(program.path()), "設定");
  EXPECT_EQ(ListFolder(Config()), "設定 鍵");
  EXPECT_EQ(ReadFileBytes(Config() / u8"設定"), " 1 \r\n 2 \r\n");

  WriteFileBytes(program / u8"鍵", FormatKeyFile(testing::MultiCharacterKey()));
  EXPECT_EQ(KeyFileInUse(), program / u8"鍵");
  EXPECT_EQ(MinusCodeInUse(), u"Neg");
}

TEST_P(SettingsLocationTest, AnUnwritableProgramFolderMovesBothFilesToTheConfigFolder) {
  if (!MakeProgramFolderUnwritable()) GTEST_SKIP() << SkipReason();
  EXPECT_EQ(SettingsFilePath(), Config() / u8"設定");
  EXPECT_EQ(KeyFilePath(), Config() / u8"鍵");
  EXPECT_EQ(KeyFileToWrite(), Config() / u8"鍵");
  EXPECT_EQ(KeyFileInUse(), std::nullopt);
  EXPECT_EQ(MinusCodeInUse(), u"Q4") << "no key file anywhere: the built-in key";
  EXPECT_FALSE(fs::exists(home / ".config")) << "asking where the files are creates nothing";

  // The speed dialog creates the default file there and saves into it, with
  // the bytes it always writes.
  options.ShowForm();
  EXPECT_EQ(Boxes(), "100|50");
  EXPECT_TRUE(prompts.Messages().empty()) << prompts.Messages()[0].toStdString();
  EXPECT_EQ(ReadFileBytes(Config() / u8"設定"), kDefaultFile);
  if (!testing::IsWindows()) {  // Windows keeps no permission bits
    EXPECT_EQ(fs::status(Config()).permissions(), fs::perms::owner_all);
  }
  Accept("-5", "0");
  EXPECT_EQ(ReadFileBytes(Config() / u8"設定"), "-5 \r\n 0 \r\n");
  options.ShowForm();
  EXPECT_EQ(Boxes(), "-5|0");
  EXPECT_EQ(ListFolder(program.path()), MarkerOnly());

  // The key file is read from there too.
  WriteFileBytes(Config() / u8"鍵", FormatKeyFile(testing::MultiCharacterKey()));
  EXPECT_EQ(KeyFileInUse(), Config() / u8"鍵");
  EXPECT_EQ(MinusCodeInUse(), u"Neg");
}

INSTANTIATE_TEST_SUITE_P(Kinds, SettingsLocationTest,
                         ::testing::Values(Unwritable::kReadOnly, Unwritable::kGone, Unwritable::kSystemWide),
                         [](const auto& info) { return std::string(Name(info.param)); });

// The files that an administrator puts beside a shared copy.
class FilesBesideTheProgramTest : public SettingsLocationTest {};

TEST_P(FilesBesideTheProgramTest, AreReadUntilTheUserSavesTheirOwn) {
  WriteFileBytes(program / u8"設定", kAdministratorsFile);
  WriteFileBytes(program / u8"鍵", FormatKeyFile(testing::MultiCharacterKey()));
  if (!MakeProgramFolderUnwritable()) GTEST_SKIP() << SkipReason();
  EXPECT_EQ(SettingsFileInUse(), program / u8"設定");
  EXPECT_EQ(SettingsFileToWrite(), Config() / u8"設定");
  EXPECT_EQ(KeyFileInUse(), program / u8"鍵");
  EXPECT_EQ(KeyFileToWrite(), Config() / u8"鍵");

  // Both are used, and reading them writes nothing anywhere.
  SpeedSettings read;
  ReadProgramSettings(read);
  EXPECT_EQ(read.TimeStampDelay, 250);
  EXPECT_EQ(read.StaffScrollDelay, 30);
  options.ShowForm();
  EXPECT_EQ(Boxes(), "250|30");
  EXPECT_TRUE(prompts.Messages().empty()) << prompts.Messages()[0].toStdString();
  options.UnloadForm();
  EXPECT_FALSE(fs::exists(home / ".config"));

  // A letter of the group reads with the group's key.
  TempDirectory letters;
  MessageRecord writer = testing::MultiCharacterKey();
  writer.SavePath = PathText(letters / "group.dtrs");
  writer.SourceText = u"グループの手紙";
  writer.DisplayMode = 3;
  writer.DeleteMode = 2;
  EncodeMessageFile(writer);
  MessageRecord reader;
  LoadProgramCodeTable(reader);
  reader.OpenPath = writer.SavePath;
  DecodeMessageFile(reader);
  EXPECT_TRUE(reader.DecodedText == u"グループの手紙");
  EXPECT_NO_THROW(CheckWrittenWithThisKey(reader));

  // Speeds saved go to the configuration folder and are the speeds read
  // next; the administrator's file stays as it was.
  options.ShowForm();
  Accept("111", "22");
  EXPECT_EQ(ReadFileBytes(Config() / u8"設定"), " 111 \r\n 22 \r\n");
  EXPECT_EQ(ReadFileBytes(program / u8"設定"), kAdministratorsFile);
  EXPECT_EQ(SettingsFileInUse(), Config() / u8"設定");
  options.ShowForm();
  EXPECT_EQ(Boxes(), "111|22");

  // The user's own key, once there, comes first.
  WriteFileBytes(Config() / u8"鍵", FormatKeyFile(testing::BuiltInKey()));
  EXPECT_EQ(KeyFileInUse(), Config() / u8"鍵");
  EXPECT_EQ(MinusCodeInUse(), u"Q4");
  EXPECT_EQ(ListFolder(program.path()), (MarkerOnly().empty() ? "" : MarkerOnly() + " ") + "設定 鍵");
}

INSTANTIATE_TEST_SUITE_P(Kinds, FilesBesideTheProgramTest,
                         ::testing::Values(Unwritable::kReadOnly, Unwritable::kSystemWide),
                         [](const auto& info) { return std::string(Name(info.param)); });

TEST_P(SettingsLocationTest, AConfigFolderThatIsNoFolderHoldsNoKey) {
  if (!MakeProgramFolderUnwritable()) GTEST_SKIP() << SkipReason();
  fs::create_directories(Config().parent_path());
  WriteFileBytes(Config(), "not a folder");
  EXPECT_EQ(KeyFileInUse(), std::nullopt);
  EXPECT_EQ(SettingsFileInUse(), std::nullopt);
  MessageRecord record;
  EXPECT_NO_THROW(LoadProgramCodeTable(record));
  EXPECT_EQ(record.MinusCode, u"Q4");
  EXPECT_NE(DescribeKeyInUse().find("組み込みの鍵"), std::string::npos) << DescribeKeyInUse();

  // The speeds are the defaults; that they cannot be saved is said once.
  prompts.AnswerMessage();
  options.ShowForm();
  EXPECT_EQ(Boxes(), "100|50");
  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_TRUE(prompts.Messages()[0].contains(QStringLiteral(u"作成できませんでした"))) << prompts.Messages()[0].toStdString();
  EXPECT_EQ(ReadFileBytes(Config()), "not a folder");
}

TEST_F(SettingsLocationTest, WithoutAConfigFolderTheProgramFolderStays) {
  SetUserConfigDirectory({});
  SetProgramDirectoryForTesting(program / "gone");
  EXPECT_EQ(SettingsFilePath(), program / "gone" / u8"設定");
  WriteFileBytes(program.path() / NativePath(kSystemWideInstallMarker), "installed for all users\n");
  SetProgramDirectoryForTesting(program.path());
  EXPECT_EQ(KeyFileToWrite(), program / u8"鍵");
}

}  // namespace
}  // namespace tegami
