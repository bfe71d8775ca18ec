/*
 * Saves with ReplaceFileAtomically over real files and links in a fresh temporary folder, then
 * looks at what is left there: the bytes, the permission bits and the folder's listing. The
 * listing is what would give away a leftover temporary file. Failures are expected as a FileError
 * that carries the system's error number and a Japanese message naming the file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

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

// A write in place that did not truncate would leave 997 of the old 1000 bytes behind the new
// three.
TEST(FileReplaceTest, ReplacesALongerFileWithExactlyTheNewBytes) {
  TempDirectory folder;
  WriteFileBytes(folder / "m.dtrs", std::string(1000, 'x'));
  ReplaceFileAtomically(folder / "m.dtrs", "new");
  EXPECT_EQ(ReadFileBytes(folder / "m.dtrs"), "new");
  EXPECT_EQ(ListFolder(folder.path()), "m.dtrs");
}

// 0640 differs from the 0644 that a new file gets under the common umask of 022, so a mode that
// was not carried over shows.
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
    // 100 bytes against a limit of 4 make the write fail after the save has begun. The inner block
    // ends the limit's lifetime before the results are read.
    FileSizeLimit limit(4);
    EXPECT_THROW(ReplaceFileAtomically(folder / "m.dtrs", std::string(100, 'n')), FileError);
  }
  EXPECT_EQ(ReadFileBytes(folder / "m.dtrs"), "earlier message");
  EXPECT_EQ(ListFolder(folder.path()), "m.dtrs");
}

TEST(FileReplaceTest, FailuresNameTheFileInJapanese) {
  TempDirectory folder;
  WriteFileBytes(folder / "plain", "a file where a folder should be");
  // Three ways for a target to be unusable: its folder does not exist, a plain file stands where
  // its folder should be, and the target is itself a folder.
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

// Uses lstat, which describes a link itself; stat would follow it, and the S_ISLNK check on the
// saved path could not succeed.
mode_t ModeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode;
}

TEST(FileReplaceTest, SavingOverALinkReplacesItsTargetAndKeepsTheLink) {
  struct Case {
    const char* name;
    std::function<void(const TempDirectory&)> make;  // makes "saved", the path saved to
    std::filesystem::path written;                   // where the new bytes must be, relative to the folder
    // The folder's top-level listing after the save, names in order and parted by spaces; what
    // lies inside "sub" does not appear in it.
    const char* left;
  } cases[] = {
      {"absolute link",
       [](const TempDirectory& f) {
         WriteFileBytes(f / "target", "old");
         std::filesystem::create_symlink(f / "target", f / "saved");
       },
       "target", "saved target"},
      {"relative link into a folder",
       [](const TempDirectory& f) {
         std::filesystem::create_directory(f / "sub");
         WriteFileBytes(f / "sub" / "target", "old");
         // A relative link is resolved from the folder that holds the link, not from the working
         // directory, so a save that used the link's text as it stands would miss the target.
         std::filesystem::create_symlink("sub/target", f / "saved");
       },
       "sub/target", "saved sub"},
      {"chain of links",
       [](const TempDirectory& f) {
         WriteFileBytes(f / "target", "old");
         std::filesystem::create_symlink("target", f / "between");
         std::filesystem::create_symlink("between", f / "saved");
       },
       "target", "between saved target"},
      {"link whose target is missing gets one",
       [](const TempDirectory& f) { std::filesystem::create_symlink("target", f / "saved"); }, "target",
       "saved target"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory folder;
    c.make(folder);
    ReplaceFileAtomically(folder / "saved", "new");
    EXPECT_TRUE(S_ISLNK(ModeOf(folder / "saved")));
    EXPECT_EQ(ReadFileBytes(folder.path() / c.written), "new");
    EXPECT_EQ(ListFolder(folder.path()), c.left);
  }
}

TEST(FileReplaceTest, ALinkThatLeadsInACircleIsNotSaved) {
  TempDirectory folder;
  std::filesystem::create_symlink("b", folder / "a");
  std::filesystem::create_symlink("a", folder / "b");
  // Caught by hand instead of with EXPECT_THROW, so that the error number can be read: a leads to
  // b and b back to a, which has to end in ELOOP and not in endless following.
  try {
    ReplaceFileAtomically(folder / "a", "new");
    ADD_FAILURE() << "saved";
  } catch (const FileError& error) {
    EXPECT_EQ(error.error_number(), ELOOP);
  }
  EXPECT_EQ(ListFolder(folder.path()), "a b");
}

TEST(FileReplaceTest, AReplacedFileKeepsItsPermissionsWithoutSetuidSetgidAndSticky) {
  // Only the lowest nine bits survive: 06777 becomes 0777 and 01644 becomes 0644. The modes 0400
  // and 0 forbid writing to the old file, yet the save has to succeed and pass them on.
  const struct {
    mode_t before;
    mode_t after;
  } cases[] = {{04755, 0755}, {02750, 0750}, {06777, 0777}, {01644, 0644}, {0400, 0400}, {0, 0}};
  for (const auto& c : cases) {
    TempDirectory folder;
    WriteFileBytes(folder / "f", "old");
    // The mode is set after the bytes are written, since writing to a file can clear its setuid
    // and setgid bits, and mode 0 would keep an ordinary user from writing at all.
    ASSERT_EQ(::chmod((folder / "f").c_str(), c.before), 0);
    ReplaceFileAtomically(folder / "f", "new");
    EXPECT_EQ(ModeOf(folder / "f") & 07777, c.after) << std::oct << c.before;
  }
}

}  // namespace
}  // namespace tegami
