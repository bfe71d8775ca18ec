// Files that the system refuses to this user: an unreadable file, a folder
// that cannot be written or entered. These tests need an ordinary user (CTest
// label "unprivileged"; .ci/run runs them as one) and skip as root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <functional>
#include <string>
#include <vector>

#include "codec/KeyFile.h"
#include "system/FileErase.h"
#include "system/FileError.h"
#include "system/FileReplace.h"
#include "system/NativePath.h"
#include "system/ReadOnlyFile.h"
#include "settings/SettingsFile.h"
#include "support/Permissions.h"
#include "support/TempDirectory.h"

namespace tegami {
namespace {

using testing::ListFolder;
using testing::ReadFileBytes;
using testing::TempDirectory;
using testing::WriteFileBytes;

constexpr const char* kDenied = "アクセスが拒否されました";

// Sets a folder's or file's mode for the life of the object, and gives the
// owner all rights back afterwards so that the folder can be removed.
class Mode {
 public:
  Mode(std::filesystem::path path, mode_t mode) : path_(std::move(path)) { ::chmod(path_.c_str(), mode); }
  ~Mode() { ::chmod(path_.c_str(), 0700); }

 private:
  std::filesystem::path path_;
};

class PermissionTest : public ::testing::Test {
 protected:
  void SetUp() override { TEGAMI_SKIP_UNLESS_PERMISSIONS_ARE_ENFORCED(); }
  TempDirectory folder;
};

// An ordinary user saving over a file of a group that the user is in, other
// than the user's own: the new file keeps that group, so the group can still
// read it.
TEST_F(PermissionTest, ASaveKeepsTheGroupOfTheFile) {
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
  groups.resize(static_cast<std::size_t>(std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
  const auto other = std::find_if(groups.begin(), groups.end(), [](gid_t g) { return g != ::getegid(); });
  if (other == groups.end()) {
    GTEST_SKIP() << "this user is in no group besides its own (scripts/test-unprivileged.sh gives nobody one)";
  }
  WriteFileBytes(folder / "m.dtrs", "earlier");
  ASSERT_EQ(::chown((folder / "m.dtrs").c_str(), static_cast<uid_t>(-1), *other), 0);
  ASSERT_EQ(::chmod((folder / "m.dtrs").c_str(), 0640), 0);
  ReplaceFileAtomically(folder / "m.dtrs", "new");
  struct stat info {};
  ASSERT_EQ(::stat((folder / "m.dtrs").c_str(), &info), 0);
  EXPECT_EQ(info.st_gid, *other);
  EXPECT_EQ(info.st_uid, ::geteuid());
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFileBytes(folder / "m.dtrs"), "new");
}

// Where the folder cannot be written, nothing changes and the message says why.
TEST_F(PermissionTest, AFolderThatCannotBeWrittenKeepsWhatItHolds) {
  WriteFileBytes(folder / "m.dtrs", "earlier");
  const struct {
    const char* what;
    std::function<void()> act;
    const char* action;
  } cases[] = {
      {"save over a file", [&] { ReplaceFileAtomically(folder / "m.dtrs", "new"); }, "保存できません"},
      {"save a new file", [&] { ReplaceFileAtomically(folder / "new.dtrs", "new"); }, "保存できません"},
      {"create a key file", [&] { CreatePrivateFile(folder / u8"鍵", "key"); }, "作れません"},
      {"erase the file read",
       [&] { (void)EraseFileByIdentity(folder / "m.dtrs", ReadOnlyFile(folder / "m.dtrs").identity()); }, "消去できません"},
  };
  const Mode read_only(folder.path(), 0500);
  for (const auto& c : cases) {
    try {
      c.act();
      ADD_FAILURE() << c.what << ": done";
    } catch (const FileError& error) {
      EXPECT_EQ(error.error_number(), EACCES) << c.what;
      EXPECT_NE(std::string(error.what()).find(std::string(c.action) + "（" + kDenied + "）"), std::string::npos)
          << c.what << ": " << error.what();
    }
    EXPECT_EQ(ListFolder(folder.path()), "m.dtrs") << c.what;
    EXPECT_EQ(ReadFileBytes(folder / "m.dtrs"), "earlier") << c.what;
  }
}

TEST_F(PermissionTest, ALinkThatCannotBeRemovedIsReportedAfterItsTargetIsErased) {
  const std::filesystem::path links = folder / "links";
  std::filesystem::create_directory(links);
  WriteFileBytes(folder / "m.dtrs", "message");
  std::filesystem::create_symlink(folder / "m.dtrs", links / "m.dtrs");
  const FileIdentity read = ReadOnlyFile(links / "m.dtrs").identity();
  const Mode read_only(links, 0500);
  try {
    (void)EraseFileByIdentity(links / "m.dtrs", read);
    ADD_FAILURE() << "no error";
  } catch (const FileError& error) {
    EXPECT_NE(std::string(error.what()).find(std::string(kDenied) + "。リンク先のファイルは消去しました"),
              std::string::npos)
        << error.what();
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "m.dtrs"));
  EXPECT_TRUE(std::filesystem::is_symlink(links / "m.dtrs"));
}

// A file that exists but may not be read is never taken for a missing one:
// the viewer would write the defaults over the settings, and the program
// would fall back to the built-in key.
TEST_F(PermissionTest, FilesThatCannotBeReadAreNotMissing) {
  MessageRecord key;
  LoadCodeTable(key);
  const std::filesystem::path closed = folder / "closed";
  std::filesystem::create_directory(closed);
  for (const auto& place : {folder.path(), closed}) {
    WriteFileBytes(place / u8"設定", " 1 \r\n 2 \r\n");
    WriteFileBytes(place / u8"鍵", FormatKeyFile(key));
  }
  // Files that only their owner may write, and a folder no one may enter.
  const Mode settings(folder / u8"設定", 0200), key_file(folder / u8"鍵", 0200), no_entry(closed, 0);

  for (const auto& place : {folder.path(), closed}) {
    SCOPED_TRACE(place);
    SpeedSettings read{7, 8};
    try {
      ReadSettingsFile(place / u8"設定", read);
      ADD_FAILURE() << "read";
    } catch (const SettingsFileMissing&) {
      ADD_FAILURE() << "counted as missing";
    } catch (const SettingsFileError& error) {
      EXPECT_NE(std::string(error.what()).find(kDenied), std::string::npos) << error.what();
    }
    EXPECT_EQ(read.TimeStampDelay, 7);
    try {
      LoadKeyFile(place / u8"鍵", key);
      ADD_FAILURE() << "key read";
    } catch (const KeyFileError& error) {
      EXPECT_NE(std::string(error.what()).find(kDenied), std::string::npos) << error.what();
    }
  }
}

TEST_F(PermissionTest, AMessageFileThatCannotBeReadIsAFileError) {
  WriteFileBytes(folder / "m.dtrs", std::string(2, '\0'));
  const Mode unreadable(folder / "m.dtrs", 0200);
  MessageRecord record;
  LoadCodeTable(record);
  record.OpenPath = PathText(folder / "m.dtrs");
  try {
    DecodeMessageFile(record);
    ADD_FAILURE() << "read";
  } catch (const FileError& error) {
    EXPECT_EQ(error.error_number(), EACCES) << error.what();
  }
}

}  // namespace
}  // namespace tegami
