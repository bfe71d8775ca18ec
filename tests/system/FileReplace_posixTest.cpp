// The POSIX ways of saving: through an unnamed file and through a named
// temporary file, the temporary files of killed saves, private files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "system/FileError.h"
#include "system/FileReplace.h"
#include "system/FileReplace_posix.h"
#include "support/FileSizeLimit.h"
#include "support/TempDirectory.h"

namespace tegami {
namespace {

using testing::FileSizeLimit;
using testing::ListFolder;
using testing::ReadFileBytes;
using testing::TempDirectory;
using testing::WriteFileBytes;

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode;
}

// Sets the umask for the life of the object.
class Umask {
 public:
  explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
  ~Umask() { ::umask(saved_); }

 private:
  mode_t saved_;
};

// Both ways give a new file what the umask leaves (NewFileModeTest), and
// neither changes the umask to learn it.
TEST(FileReplacePosixTest, BothWaysLeaveTheUmaskAsItWas) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}, mode_t{0}}) {
    for (const auto way : {posix::NewFile::kUnnamedWherePossible, posix::NewFile::kNamed}) {
      TempDirectory folder;
      const Umask umask(mask);
      posix::ReplaceFileAtomically(folder / "new", "x", way);
      EXPECT_EQ(ModeOf(folder / "new") & 07777, 0666 & ~mask) << std::oct << mask;
      EXPECT_EQ(::umask(mask), mask);
    }
  }
}

TEST(FileReplacePosixTest, EveryNameTheFolderAcceptsCanBeSaved) {
  TempDirectory folder;
  std::string kanji;  // 85 kanji of three bytes each
  while (kanji.size() < 255) kanji += "字";
  for (const std::string& name : {std::string(250, 'n'), std::string(255, 'n'), kanji}) {
    for (const auto way : {posix::NewFile::kUnnamedWherePossible, posix::NewFile::kNamed}) {
      posix::ReplaceFileAtomically(folder / name, "first", way);
      posix::ReplaceFileAtomically(folder / name, "second", way);
      EXPECT_EQ(ReadFileBytes(folder / name), "second") << name.size();
      EXPECT_EQ(ListFolder(folder.path()), name);
      std::filesystem::remove(folder / name);
    }
  }
}

TEST(FileReplacePosixTest, TheNamedWayLeavesNoTemporaryFile) {
  TempDirectory folder;
  WriteFileBytes(folder / "m.dtrs", "earlier message");
  posix::ReplaceFileAtomically(folder / "m.dtrs", "new message", posix::NewFile::kNamed);
  EXPECT_EQ(ReadFileBytes(folder / "m.dtrs"), "new message");
  EXPECT_EQ(ListFolder(folder.path()), "m.dtrs");
  {
    FileSizeLimit limit(4);
    EXPECT_THROW(posix::ReplaceFileAtomically(folder / "m.dtrs", std::string(100, 'n'), posix::NewFile::kNamed),
                 FileError);
  }
  EXPECT_EQ(ReadFileBytes(folder / "m.dtrs"), "new message");
  EXPECT_EQ(ListFolder(folder.path()), "m.dtrs");
}

pid_t GonePid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// A save killed after its temporary file got a name leaves it; the next save
// into that folder removes it, and only such files.
TEST(FileReplacePosixTest, TemporaryFilesOfKilledSavesGoAtTheNextSave) {
  TempDirectory folder;
  const std::string gone = std::to_string(GonePid());
  const std::string alive = std::to_string(::getpid());
  const std::string stale[] = {
      ".tegami-" + gone + "-0123456789abcdef.tmp",
      ".m.dtrs.tmp-Ab3xYz",  // as earlier versions named them
  };
  const std::string kept[] = {
      ".tegami-" + alive + "-0123456789abcdef.tmp",  // a save that may still be running
      ".tegami-" + gone + "-0123456789abcdef.tmp.txt",
      ".tegami-" + gone + "-0123.tmp",
      ".other.dtrs.tmp-Ab3xYz",  // beside another file: that file's save may be running
      ".m.dtrs.tmp-Ab3xYz7",
      "notes.tmp",
  };
  for (const auto& name : stale) WriteFileBytes(folder / name, "stale");
  for (const auto& name : kept) WriteFileBytes(folder / name, "kept");
  std::filesystem::create_directory(folder / (".tegami-" + gone + "-fedcba9876543210.tmp"));

  ReplaceFileAtomically(folder / "m.dtrs", "new");

  for (const auto& name : stale) EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
  EXPECT_TRUE(std::filesystem::is_directory(folder / (".tegami-" + gone + "-fedcba9876543210.tmp")));
}

TEST(FileReplacePosixTest, WhatIsNoRegularFileIsNotReplaced) {
  TempDirectory folder;
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  EXPECT_THROW(ReplaceFileAtomically(folder / "fifo", "x"), FileError);
  EXPECT_TRUE(S_ISFIFO(ModeOf(folder / "fifo")));
  EXPECT_EQ(ListFolder(folder.path()), "fifo");
}

TEST(FileReplacePosixTest, APrivateFileIsWholeOrAbsentAndOnlyEverTheOwners) {
  for (const auto way : {posix::NewFile::kUnnamedWherePossible, posix::NewFile::kNamed}) {
    TempDirectory folder;
    {
      FileSizeLimit limit(4);
      EXPECT_THROW(posix::CreatePrivateFile(folder / u8"鍵", std::string(100, 'k'), way), FileError);
    }
    EXPECT_EQ(ListFolder(folder.path()), "") << "a failed write leaves nothing to block a retry";
    const Umask umask(0);
    posix::CreatePrivateFile(folder / u8"鍵", "key", way);
    EXPECT_EQ(ModeOf(folder / u8"鍵") & 07777, 0600u);
    EXPECT_EQ(ReadFileBytes(folder / u8"鍵"), "key");
    try {
      posix::CreatePrivateFile(folder / u8"鍵", "other", way);
      ADD_FAILURE() << "replaced";
    } catch (const FileError& error) {
      EXPECT_EQ(error.error_number(), EEXIST);
    }
    EXPECT_EQ(ReadFileBytes(folder / u8"鍵"), "key");
    EXPECT_EQ(ListFolder(folder.path()), "鍵");
  }
}

// The contents made piece by piece, in either way of making the new file: the
// pieces are joined, and a maker that fails leaves the earlier file as it was
// and no temporary file.
TEST(FileReplacePosixTest, ContentsInPieces) {
  for (const auto way : {posix::NewFile::kUnnamedWherePossible, posix::NewFile::kNamed}) {
    TempDirectory folder;
    WriteFileBytes(folder / "m.dtrs", "earlier message");
    const std::string pieces[] = {"first ", std::string(300000, 'x'), " last"};
    std::size_t made = 0;
    posix::ReplaceFileAtomically(
        folder / "m.dtrs", [&] { return made < 3 ? std::string_view(pieces[made++]) : ""; }, way);
    EXPECT_EQ(ReadFileBytes(folder / "m.dtrs"), pieces[0] + pieces[1] + pieces[2]);

    made = 0;
    EXPECT_THROW(posix::ReplaceFileAtomically(
                     folder / "m.dtrs",
                     [&]() -> std::string_view {
                       if (made++ == 1) throw std::bad_alloc();
                       return "piece";
                     },
                     way),
                 std::bad_alloc);
    EXPECT_EQ(ReadFileBytes(folder / "m.dtrs"), pieces[0] + pieces[1] + pieces[2]);
    EXPECT_EQ(ListFolder(folder.path()), "m.dtrs");
  }
}

}  // namespace
}  // namespace tegami
