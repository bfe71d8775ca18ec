/*
 * Checks that a save either puts exactly the new bytes at the path or throws FileError and leaves
 * what was there before. The tests build a fresh temporary folder, call ReplaceFileAtomically and
 * then look at the bytes, the permission bits or the folder's listing, where a forgotten temporary
 * file would show up as an extra name. Helper objects that make a save fail live in an inner
 * block, so they are gone before the results are read. Tests that need symbolic links or
 * permission bits are skipped where the system has none.
 */
#include <gtest/gtest.h>

#include <functional>

#include "system/FileError.h"
#include "system/FileReplace.h"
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
  // Far longer than the new contents: writing "new" over the start without truncating would leave
  // 997 old bytes behind it.
  WriteFileBytes(folder / "m.dtrs", std::string(1000, 'x'));
  ReplaceFileAtomically(folder / "m.dtrs", "new");
  EXPECT_EQ(ReadFileBytes(folder / "m.dtrs"), "new");
  EXPECT_EQ(ListFolder(folder.path()), "m.dtrs");
}

TEST(FileReplaceTest, KeepsThePermissionsOfTheFileItReplaces) {
  TempDirectory folder;
  WriteFileBytes(folder / "f", "old");
  if (testing::IsWindows()) GTEST_SKIP() << testing::kNoPermissionBits;
  // With the common umask 022 a new file would get 0644, and a private temporary file 0600, so
  // 0640 can only come from the file replaced.
  std::filesystem::permissions(folder / "f", static_cast<std::filesystem::perms>(0640));
  ReplaceFileAtomically(folder / "f", "new");
  EXPECT_EQ(testing::PermissionBits(folder / "f"), 0640u);
}

TEST(FileReplaceTest, AFailedWriteLeavesTheEarlierFileAndNoTemporaryFile) {
  TempDirectory folder;
  WriteFileBytes(folder / "m.dtrs", "earlier message");
  {
    testing::FailingSaves failing(folder / "m.dtrs");
    // The exception alone is not enough: the checks below also need the earlier bytes whole and no
    // second name in the folder.
    EXPECT_THROW(ReplaceFileAtomically(folder / "m.dtrs", std::string(100, 'n')), FileError);
  }
  EXPECT_EQ(ReadFileBytes(folder / "m.dtrs"), "earlier message");
  EXPECT_EQ(ListFolder(folder.path()), "m.dtrs");
}

TEST(FileReplaceTest, AFileHeldOpenByAnotherHandleStaysWholeWhenItCannotBeReplaced) {
  // On POSIX systems a rename changes only the name, and an open handle keeps the old file, so
  // there is no failure to provoke.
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

// The three targets fail for different reasons: the parent folder does not exist, a parent is a
// plain file, and the target is itself a folder. In the last case the name expected in the message
// is that of the temporary folder.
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
      // The text looked for means "cannot be saved".
      EXPECT_NE(std::string(error.what()).find("保存できません"), std::string::npos) << error.what();
    }
  }
  // Also shows that the save did not create the folder "missing" to make room for its target.
  EXPECT_EQ(ListFolder(folder.path()), "plain");
}

TEST(FileReplaceTest, SavingOverALinkReplacesItsTargetAndKeepsTheLink) {
  if (!testing::CanMakeSymbolicLinks()) GTEST_SKIP() << testing::kNoSymbolicLinks;
  struct Case {
    const char* name;
    std::function<void(const TempDirectory&)> make;  // makes "saved", the path saved to
    // Names the real file and not the link, so the bytes are checked where the chain of links
    // ends.
    std::filesystem::path written;                   // where the new bytes must be, relative to the folder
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
         std::filesystem::create_symlink("sub/target", f / "saved");
       },
       "sub/target", "saved sub"},
      {"chain of links",
       [](const TempDirectory& f) {
         WriteFileBytes(f / "target", "old");
         std::filesystem::create_symlink("target", f / "between");
         // The save has to follow saved, between, target to the end; stopping at "between" would
         // turn that link into a file.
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
    // symlink_status looks at the link itself. The listing could not tell, because a regular file
    // put in place of the link would have the same name.
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(folder / "saved")));
    EXPECT_EQ(ReadFileBytes(folder.path() / c.written), "new");
    EXPECT_EQ(ListFolder(folder.path()), c.left);
  }
}

TEST(FileReplaceTest, ALinkThatLeadsInACircleIsNotSaved) {
  if (!testing::CanMakeSymbolicLinks()) GTEST_SKIP() << testing::kNoSymbolicLinks;
  TempDirectory folder;
  // The link dangles until the next line makes "b"; from then on a leads to b and b back to a.
  std::filesystem::create_symlink("b", folder / "a");
  std::filesystem::create_symlink("a", folder / "b");
  try {
    ReplaceFileAtomically(folder / "a", "new");
    ADD_FAILURE() << "saved";
  } catch (const FileError& error) {
    EXPECT_EQ(error.error_number(), ELOOP);
  }
  // Neither link was replaced by a file, and no temporary file stayed.
  EXPECT_EQ(ListFolder(folder.path()), "a b");
}

TEST(FileReplaceTest, AReplacedFileKeepsItsPermissionsWithoutSetuidSetgidAndSticky) {
  if (testing::IsWindows()) GTEST_SKIP() << testing::kNoPermissionBits;
  const struct {
    unsigned before;
    // Only the lower nine bits survive: 04755 becomes 0755 and 01644 becomes 0644. The modes 0400
    // and 0 show that a file without write permission is still replaced and keeps its mode.
    unsigned after;
  } cases[] = {{04755, 0755}, {02750, 0750}, {06777, 0777}, {01644, 0644}, {0400, 0400}, {0, 0}};
  for (const auto& c : cases) {
    TempDirectory folder;
    WriteFileBytes(folder / "f", "old");
    std::filesystem::permissions(folder / "f", static_cast<std::filesystem::perms>(c.before));
    // A system may silently drop a special bit when the mode is set, for example setgid for a
    // group the user is not in. Without this check such a case would pass without testing
    // anything.
    ASSERT_EQ(testing::PermissionBits(folder / "f"), c.before);
    ReplaceFileAtomically(folder / "f", "new");
    // Only the mode is compared, since a file with mode 0 could not be read back by an ordinary
    // user.
    EXPECT_EQ(testing::PermissionBits(folder / "f"), c.after) << std::oct << c.before;
  }
}

}  // namespace
}  // namespace tegami
