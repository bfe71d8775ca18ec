#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/FileError.h"
#include "platform/FileReplace.h"
#include "support/FileSizeLimit.h"
#include "support/TempDirectory.h"

namespace tegami {
namespace {

using testing::FileSizeLimit;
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
  ::chmod((folder / "f").c_str(), 0640);
  ReplaceFileAtomically(folder / "f", "new");
  struct stat info {};
  ASSERT_EQ(::stat((folder / "f").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(FileReplaceTest, AFailedWriteLeavesTheEarlierFileAndNoTemporaryFile) {
  TempDirectory folder;
  WriteFileBytes(folder / "m.dtrs", "earlier message");
  {
    FileSizeLimit limit(4);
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

// The contents made piece by piece: the pieces are joined, and a maker that
// fails leaves the earlier file as it was and no temporary file.
TEST(FileReplaceTest, ContentsInPieces) {
  TempDirectory folder;
  WriteFileBytes(folder / "m.dtrs", "earlier message");
  const std::string pieces[] = {"first ", std::string(300000, 'x'), " last"};
  std::size_t made = 0;
  ReplaceFileAtomically(folder / "m.dtrs", [&] { return made < 3 ? std::string_view(pieces[made++]) : ""; });
  EXPECT_EQ(ReadFileBytes(folder / "m.dtrs"), pieces[0] + pieces[1] + pieces[2]);

  made = 0;
  EXPECT_THROW(ReplaceFileAtomically(folder / "m.dtrs",
                                     [&]() -> std::string_view {
                                       if (made++ == 1) throw std::bad_alloc();
                                       return "piece";
                                     }),
               std::bad_alloc);
  EXPECT_EQ(ReadFileBytes(folder / "m.dtrs"), pieces[0] + pieces[1] + pieces[2]);
  EXPECT_EQ(ListFolder(folder.path()), "m.dtrs");
}

}  // namespace
}  // namespace tegami
