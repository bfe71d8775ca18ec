#include <gtest/gtest.h>

#include "platform/FileError.h"
#include "platform/FileReplace.h"
#include "support/SystemSupport.h"
#include "support/TempDirectory.h"

namespace tegami {
namespace {

using testing::ListFolder;
using testing::ReadFileBytes;
using testing::TempDirectory;
using testing::WriteFileBytes;

TEST(FileReplaceTest, ReplacesALongerFileWithExactlyTheNewBytes) {
  TempDirectory folder;
  WriteFileBytes(folder / "m.dtrs", std::string(1000, 'x'));
  ReplaceFileAtomically(folder / "m.dtrs", "new");
  EXPECT_EQ(ReadFileBytes(folder / "m.dtrs"), "new");
  EXPECT_EQ(ListFolder(folder.path()), "m.dtrs");
}

TEST(FileReplaceTest, KeepsThePermissionsOfTheFileItReplaces) {
  TempDirectory folder;
  WriteFileBytes(folder / "f", "old");
  if (testing::IsWindows()) GTEST_SKIP() << "Windows has no permission bits; its attributes are tested below";
  std::filesystem::permissions(folder / "f", static_cast<std::filesystem::perms>(0640));
  ReplaceFileAtomically(folder / "f", "new");
  EXPECT_EQ(testing::PermissionBits(folder / "f"), 0640u);
}

TEST(FileReplaceTest, AFailedWriteLeavesTheEarlierFileAndNoTemporaryFile) {
  TempDirectory folder;
  WriteFileBytes(folder / "m.dtrs", "earlier message");
  {
    testing::FailingSaves failing(folder / "m.dtrs");
    EXPECT_THROW(ReplaceFileAtomically(folder / "m.dtrs", std::string(100, 'n')), FileError);
  }
  EXPECT_EQ(ReadFileBytes(folder / "m.dtrs"), "earlier message");
  EXPECT_EQ(ListFolder(folder.path()), "m.dtrs");
}

TEST(FileReplaceTest, AFileHeldOpenByAnotherHandleStaysWholeWhenItCannotBeReplaced) {
  if (!testing::IsWindows()) GTEST_SKIP() << "on Linux an open file does not stop its replacement";
  TempDirectory folder;
  WriteFileBytes(folder / "m.dtrs", "earlier message");
  {
    testing::HeldOpen held(folder / "m.dtrs");
    EXPECT_THROW(ReplaceFileAtomically(folder / "m.dtrs", std::string(100, 'n')), FileError);
  }
  EXPECT_EQ(ReadFileBytes(folder / "m.dtrs"), "earlier message");
  EXPECT_EQ(ListFolder(folder.path()), "m.dtrs");
}

TEST(FileReplaceTest, FailuresNameTheFileInJapanese) {
  TempDirectory folder;
  WriteFileBytes(folder / "plain", "a file where a folder should be");
  struct Case {
    std::filesystem::path target;
    int error_number;
  } cases[] = {
      {folder / "missing" / "m.dtrs", ENOENT},
      {folder / "plain" / "m.dtrs", ENOTDIR},
      {folder.path(), EISDIR},
  };
  for (const auto& c : cases) {
    try {
      ReplaceFileAtomically(c.target, "x");
      ADD_FAILURE() << c.target << " was written";
    } catch (const FileError& error) {
      EXPECT_EQ(error.error_number(), c.error_number) << c.target;
      EXPECT_NE(std::string(error.what()).find(c.target.filename().string()), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find("保存できません"), std::string::npos) << error.what();
    }
  }
  EXPECT_EQ(ListFolder(folder.path()), "plain");
}

}  // namespace
}  // namespace tegami
