/*
 * Puts key files in use, takes them out of use and writes new ones, on real files in a temporary
 * folder. The time is passed in as a fixed moment, so a backup name built from it can be compared
 * exactly. The tests then read keys and backups back and list the folder, which shows that nothing
 * was lost and no extra file was left.
 */
#include "keygen/KeyInstall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>

#include "codec/CodecTestSupport.h"
#include "codec/KeyFile.h"
#include "system/FileError.h"
#include "support/SystemSupport.h"
#include "support/TempDirectory.h"

namespace tegami {
namespace {

using testing::ListFolder;
using testing::MultiCharacterKey;
using testing::ReadFileBytes;
using testing::TempDirectory;
using testing::WriteFileBytes;

// 2026-12-20 09:05:07 local time.
std::chrono::system_clock::time_point Moment() {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 11;
  local.tm_mday = 20;
  local.tm_hour = 9;
  local.tm_min = 5;
  local.tm_sec = 7;
  // -1 lets mktime work out whether daylight saving time applies on that date. A fixed value could
  // shift the hour in some time zones, and the names from Backup() would no longer match.
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

class KeyInstallTest : public ::testing::Test {
 protected:
  std::filesystem::path KeyFile() const { return folder / u8"鍵"; }
  // The time is spelled out by hand to match Moment(); a suffix such as "-2" goes at the very end.
  std::filesystem::path Backup(const char* suffix = "") const {
    return folder / (std::string("鍵.bak-20261220-090507") + suffix);
  }
  MessageRecord KeyIn(const std::filesystem::path& path) const {
    MessageRecord key;
    LoadKeyFile(path, key);
    return key;
  }

  TempDirectory folder;
};

TEST_F(KeyInstallTest, BackupNamesCarryTheTimeAndANumberWhenTaken) {
  EXPECT_EQ(FreeBackupPath(KeyFile(), Moment()), Backup());
  WriteFileBytes(Backup(), "");
  EXPECT_EQ(FreeBackupPath(KeyFile(), Moment()), Backup("-2"));
  // A directory takes a name just as a file does, so the count moves on to 3.
  std::filesystem::create_directory(Backup("-2"));
  EXPECT_EQ(FreeBackupPath(KeyFile(), Moment()), Backup("-3"));
}

TEST_F(KeyInstallTest, AKeyPutInUseWhereThereWasNoneIsAPrivateFileAndNeedsNoBackup) {
  EXPECT_EQ(PutKeyInUse(KeyFile(), MultiCharacterKey(), Moment()), std::filesystem::path());
  EXPECT_TRUE(SameKey(KeyIn(KeyFile()), MultiCharacterKey()));
  EXPECT_EQ(ListFolder(folder.path()), "鍵");
  EXPECT_TRUE(testing::OwnerOnly(KeyFile())) << std::oct << testing::PermissionBits(KeyFile());
}

TEST_F(KeyInstallTest, TheKeyFileThatWasThereIsKeptWholeBesideIt) {
  // A hand-copied key, readable by all, and a broken one: each is kept as it was.
  for (const std::string& earlier : {FormatKeyFile(testing::BuiltInKey()), std::string("not a key\n")}) {
    // Backups of the previous round must go, or the names expected below would already be taken
    // and the numbers would move on.
    std::filesystem::remove_all(folder.path());
    std::filesystem::create_directory(folder.path());
    WriteFileBytes(KeyFile(), earlier);
    const std::filesystem::path backup = PutKeyInUse(KeyFile(), MultiCharacterKey(), Moment());
    EXPECT_EQ(backup, Backup());
    EXPECT_EQ(ReadFileBytes(backup), earlier);
    EXPECT_TRUE(SameKey(KeyIn(KeyFile()), MultiCharacterKey()));
    EXPECT_TRUE(testing::OwnerOnly(KeyFile()));
    // Again at the same second: the first backup stays, a second one joins it.
    EXPECT_EQ(PutKeyInUse(KeyFile(), testing::BuiltInKey(), Moment()), Backup("-2"));
    EXPECT_EQ(ReadFileBytes(Backup()), earlier);
    // The second backup holds the key that the first call put in use, not the earlier bytes.
    EXPECT_TRUE(SameKey(KeyIn(Backup("-2")), MultiCharacterKey()));
    EXPECT_EQ(ListFolder(folder.path()), "鍵 鍵.bak-20261220-090507 鍵.bak-20261220-090507-2");
  }
}

TEST_F(KeyInstallTest, StoppingMovesTheKeyFileAsideAndDeletesNothing) {
  WriteFileBytes(KeyFile(), FormatKeyFile(MultiCharacterKey()));
  EXPECT_EQ(StopUsingKeyFile(KeyFile(), Moment()), Backup());
  EXPECT_FALSE(std::filesystem::exists(KeyFile()));
  EXPECT_EQ(ReadFileBytes(Backup()), FormatKeyFile(MultiCharacterKey()));
  // With the file already moved there is nothing to set aside: this call throws, and the listing
  // below shows no second backup.
  EXPECT_THROW(StopUsingKeyFile(KeyFile(), Moment()), FileMissing);
  EXPECT_EQ(ListFolder(folder.path()), "鍵.bak-20261220-090507");
}

TEST_F(KeyInstallTest, ANewKeyFileNeverReplacesAnything) {
  WriteFileBytes(folder / "copy", "mine");
  EXPECT_THROW(WriteNewKeyFile(folder / "copy", MultiCharacterKey()), FileError);
  EXPECT_EQ(ReadFileBytes(folder / "copy"), "mine");
  EXPECT_THROW(WriteNewKeyFile(folder / "missing" / "copy", MultiCharacterKey()), FileError);
  WriteNewKeyFile(folder / "new", MultiCharacterKey());
  EXPECT_TRUE(SameKey(KeyIn(folder / "new"), MultiCharacterKey()));
}

// A key that cannot be written leaves the earlier key in use, whole.
TEST_F(KeyInstallTest, AFailedWriteLeavesTheEarlierKeyInUse) {
  WriteFileBytes(KeyFile(), FormatKeyFile(testing::BuiltInKey()));
  MessageRecord unsound = MultiCharacterKey();
  unsound.DigitCodes[1] = unsound.DigitCodes[0];  // FormatKeyFile's text does not read back
  // The listing below holds just the key file, so a failed call may leave neither a backup nor a
  // partly written file.
  EXPECT_ANY_THROW(PutKeyInUse(KeyFile(), unsound, Moment()));
  EXPECT_EQ(ReadFileBytes(KeyFile()), FormatKeyFile(testing::BuiltInKey()));
  EXPECT_EQ(ListFolder(folder.path()), "鍵");
}

}  // namespace
}  // namespace tegami
