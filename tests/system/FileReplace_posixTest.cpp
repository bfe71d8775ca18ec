// The POSIX ways of saving: through an unnamed file and through a named
// temporary file, the temporary files of killed saves, private files.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

// A file open and locked as a running save holds its temporary file.
class HeldAsByASave {
 public:
  explicit HeldAsByASave(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    EXPECT_EQ(::fcntl(fd_, F_OFD_SETLK, &lock), 0) << std::strerror(errno);
  }
  ~HeldAsByASave() { ::close(fd_); }

 private:
  int fd_;
};

// A save killed after its temporary file got a name leaves it at the folder's
// temporary name for that file, unlocked; the next save of that file removes
// it, and nothing else: not a file that a running save holds, not a folder,
// not the files of other programs, whatever they are named.
TEST(FileReplacePosixTest, OnlyTheTemporaryFileOfAKilledSaveGoesAtTheNextSave) {
  const std::string temporary = posix::SharedTemporaryName("m.dtrs");
  const std::string others[] = {
      ".m.dtrs.tmp-Ab3xYz",  // as another editor names its temporary files
      posix::SharedTemporaryName("other.dtrs"),  // another file's save may be running
      ".tegami-0123456789abcdef.tmp.txt",
      "notes.tmp",
  };
  for (const auto way : {posix::NewFile::kUnnamedWherePossible, posix::NewFile::kNamed}) {
    SCOPED_TRACE(way == posix::NewFile::kNamed ? "named" : "unnamed");
    {
      TempDirectory folder;
      WriteFileBytes(folder / temporary, "killed");
      for (const auto& name : others) WriteFileBytes(folder / name, "kept");
      posix::ReplaceFileAtomically(folder / "m.dtrs", "new", way);
      EXPECT_FALSE(std::filesystem::exists(folder / temporary));
      for (const auto& name : others) EXPECT_EQ(ReadFileBytes(folder / name), "kept") << name;
      EXPECT_EQ(ReadFileBytes(folder / "m.dtrs"), "new");
    }
    {
      TempDirectory folder;
      WriteFileBytes(folder / temporary, "running");
      const HeldAsByASave running(folder / temporary);
      posix::ReplaceFileAtomically(folder / "m.dtrs", "new", way);
      EXPECT_EQ(ReadFileBytes(folder / temporary), "running");
      EXPECT_EQ(ReadFileBytes(folder / "m.dtrs"), "new");
      EXPECT_EQ(ListFolder(folder.path()), temporary + " m.dtrs") << "a temporary file of its own stayed";
    }
    {
      TempDirectory folder;
      std::filesystem::create_directory(folder / temporary);
      posix::ReplaceFileAtomically(folder / "m.dtrs", "new", way);
      EXPECT_TRUE(std::filesystem::is_directory(folder / temporary));
      EXPECT_EQ(ReadFileBytes(folder / "m.dtrs"), "new");
    }
  }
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
