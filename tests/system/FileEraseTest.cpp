// Erasing the file that was read, and only that file.
#include "system/FileErase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "system/FileError.h"
#include "system/ReadOnlyFile.h"
#include "support/SystemSupport.h"
#include "support/TempDirectory.h"

namespace tegami {
namespace {

using testing::ListFolder;
using testing::ReadFileBytes;
using testing::TempDirectory;
using testing::WriteFileBytes;

// The identity is returned as a value and the temporary ReadOnlyFile is destroyed at the end of
// this statement, so the tests hold no reader of their own while they erase.
FileIdentity IdentityOf(const std::filesystem::path& path) { return ReadOnlyFile(path).identity(); }

// Runs `make`; false, for a case to be left out, where it needs a symbolic
// link and the system makes none (wine).
bool MadeOrNoLinks(const std::function<void()>& make) {
  try {
    make();
    return true;
  } catch (const std::filesystem::filesystem_error&) {
    // The failure is excused only where no symbolic link can be made at all. Anywhere else it is
    // passed on, so a broken set-up fails the test instead of quietly dropping a case.
    if (!testing::CanMakeSymbolicLinks()) return false;
    throw;
  }
}

// Each case builds a path "opened", takes the identity of what it leads to, erases by that
// identity and compares both the result and the names left in the folder.
TEST(FileEraseTest, RemovesTheFileThatWasReadAndTheLinksThatLedToIt) {
  struct Case {
    const char* name;
    std::function<void(const TempDirectory&)> make;  // makes "opened", the path the user chose
    // ListFolder gives the sorted names of the top level, joined by spaces. For "inbox" it
    // therefore shows that the link is gone, while the result kGone speaks for the message inside.
    const char* left;                                // the folder afterwards
    ErasedFile erased = ErasedFile::kGone;
  } cases[] = {
      {"the file itself", [](const TempDirectory& f) { WriteFileBytes(f / "opened", "m"); }, ""},
      {"a link",
       [](const TempDirectory& f) {
         WriteFileBytes(f / "message", "m");
         // This target is an absolute path; the cases below use relative ones, which count from
         // the folder of the link and not from the working directory of the test.
         std::filesystem::create_symlink(f / "message", f / "opened");
       },
       ""},
      {"a relative link into a folder",
       [](const TempDirectory& f) {
         std::filesystem::create_directory(f / "inbox");
         WriteFileBytes(f / "inbox" / "message", "m");
         std::filesystem::create_symlink("inbox/message", f / "opened");
       },
       "inbox"},
      {"a chain of two links: the one between stays, dangling",
       [](const TempDirectory& f) {
         WriteFileBytes(f / "message", "m");
         std::filesystem::create_symlink("message", f / "between");
         // The path runs opened, between, message. The first and the last are removed, so
         // "between" is left pointing at nothing.
         std::filesystem::create_symlink("between", f / "opened");
       },
       "between"},
      {"a second hard link stays: it is another name the user gave the file",
       [](const TempDirectory& f) {
         WriteFileBytes(f / "opened", "m");
         // The file now has two names. Removing "opened" leaves one, so the contents can still be
         // reached through "copy" and the result must say so.
         std::filesystem::create_hard_link(f / "opened", f / "copy");
       },
       "copy", ErasedFile::kStillUnderAnotherName},
      {"a link to a file with a second hard link",
       [](const TempDirectory& f) {
         WriteFileBytes(f / "message", "m");
         std::filesystem::create_hard_link(f / "message", f / "copy");
         // Two names go here, the link "opened" and its target "message"; the hard link "copy"
         // keeps the contents alive.
         std::filesystem::create_symlink("message", f / "opened");
       },
       "copy", ErasedFile::kStillUnderAnotherName},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory folder;
    if (!MadeOrNoLinks([&] { c.make(folder); })) continue;
    // Opening follows links, so for a link this is the identity of the file at its end. It has to
    // be taken after the set-up and before the erase.
    const FileIdentity read = IdentityOf(folder / "opened");
    // Given a value at once, so that the comparison below is still well defined when the erase
    // throws and the test goes on.
    ErasedFile erased{};
    EXPECT_NO_THROW(erased = EraseFileByIdentity(folder / "opened", read));
    EXPECT_EQ(erased, c.erased);
    EXPECT_EQ(ListFolder(folder.path()), c.left);
  }
}

// Between the reading and the erasing the path came to name something else:
// nothing is removed, and the message says why.
TEST(FileEraseTest, RemovesNothingWhenThePathNoLongerNamesTheFileRead) {
  struct Case {
    const char* name;
    std::function<void(const TempDirectory&)> change;
    const char* left;
    const char* reason;
  } cases[] = {
      {"another file renamed over it",
       [](const TempDirectory& f) {
         WriteFileBytes(f / "other", "not the message");
         // The rename replaces "opened" in one step: the name stays the same and only the identity
         // tells the two files apart.
         std::filesystem::rename(f / "other", f / "opened");
       },
       "opened", "置き換えられています"},
      {"an empty folder in its place",
       [](const TempDirectory& f) {
         // The file must go first, because a folder cannot be created over an existing file.
         std::filesystem::remove(f / "opened");
         std::filesystem::create_directory(f / "opened");
       },
       "opened", "置き換えられています"},
      {"a link to another file in its place",
       [](const TempDirectory& f) {
         // The file that was read lives on as "kept", but the path now leads to "other". All three
         // names must survive, the moved original included.
         std::filesystem::rename(f / "opened", f / "kept");
         WriteFileBytes(f / "other", "not the message");
         std::filesystem::create_symlink("other", f / "opened");
       },
       "kept opened other", "置き換えられています"},
      {"moved away", [](const TempDirectory& f) { std::filesystem::rename(f / "opened", f / "moved"); }, "moved",
       "なくなっています"},
      {"removed", [](const TempDirectory& f) { std::filesystem::remove(f / "opened"); }, "", "なくなっています"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory folder;
    WriteFileBytes(folder / "opened", "m");
    // Taken before the change, unlike in the test above, so that it describes a file the path no
    // longer leads to.
    const FileIdentity read = IdentityOf(folder / "opened");
    if (!MadeOrNoLinks([&] { c.change(folder); })) continue;
    try {
      (void)EraseFileByIdentity(folder / "opened", read);
      ADD_FAILURE() << "erased";
    } catch (const FileError& error) {
      const std::string message = error.what();
      // The message must quote the full path and say that it was not erased; the reason is then
      // either "has been replaced" or "is no longer there".
      EXPECT_NE(message.find((folder / "opened").string() + "」を消去しませんでした"), std::string::npos) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    // Checked after the exception as well, since a refusal must not have removed anything on the
    // way.
    EXPECT_EQ(ListFolder(folder.path()), c.left);
  }
}

// The link itself stays untouched and only the file behind it changes, so looking at the link
// alone would not reveal the swap.
TEST(FileEraseTest, ALinkWhoseTargetWasSwappedRemovesNothing) {
  if (!testing::CanMakeSymbolicLinks()) GTEST_SKIP() << testing::kNoSymbolicLinks;
  TempDirectory folder;
  WriteFileBytes(folder / "message", "m");
  std::filesystem::create_symlink("message", folder / "opened");
  const FileIdentity read = IdentityOf(folder / "opened");
  WriteFileBytes(folder / "other", "not the message");
  std::filesystem::rename(folder / "other", folder / "message");

  EXPECT_THROW((void)EraseFileByIdentity(folder / "opened", read), FileError);
  EXPECT_EQ(ListFolder(folder.path()), "message opened");
  // Read through the link, which shows that it still leads to the file swapped in and that this
  // file kept its bytes.
  EXPECT_EQ(ReadFileBytes(folder / "opened"), "not the message");
}

}  // namespace
}  // namespace tegami
