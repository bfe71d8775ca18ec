// The POSIX ways of saving: through an unnamed file and through a named
// temporary file, the temporary files of killed saves, private files.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "system/FileErase.h"
#include "system/FileError.h"
#include "system/FileReplace.h"
#include "system/FileReplace_posix.h"
#include "system/ReadOnlyFile.h"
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

// Root saving over another user's file gives the new file back to that user
// and group: otherwise its owner could no longer read it.
TEST(FileReplacePosixTest, ASaveByRootKeepsTheOwnerAndGroupOfTheFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user (PermissionTest covers a user)";
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  for (const auto way : {posix::NewFile::kUnnamedWherePossible, posix::NewFile::kNamed}) {
    TempDirectory folder;
    WriteFileBytes(folder / "m.dtrs", "earlier");
    ASSERT_EQ(::chown((folder / "m.dtrs").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::chmod((folder / "m.dtrs").c_str(), 0600), 0);
    posix::ReplaceFileAtomically(folder / "m.dtrs", "new", way);
    struct stat info {};
    ASSERT_EQ(::stat((folder / "m.dtrs").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, nobody->pw_uid);
    EXPECT_EQ(info.st_gid, nobody->pw_gid);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadFileBytes(folder / "m.dtrs"), "new");
  }
}

// Runs `command` through the shell; true when it ended with status 0.
bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A FAT file system through FUSE, mounted for the life of the object, as a
// USB stick is: no owners, no modes, no unnamed files. Empty where the
// system has no FUSE or the tools are missing.
class FatFileSystem {
 public:
  FatFileSystem() {
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
      why_not_ = "/dev/fuse is missing or cannot be opened";
      return;
    }
    const std::string image = (folder_ / "fat.img").string();
    std::filesystem::create_directory(mount_point());
    if (!Run("truncate -s 8M " + image) || !Run("mkfs.vfat " + image)) {
      why_not_ = "mkfs.vfat (dosfstools) is missing";
      return;
    }
    if (!Run("fusefat -o rw+ " + image + " " + mount_point().string())) {
      why_not_ = "fusefat cannot mount a FAT image here (scripts/ensure-deps.sh --test installs it)";
      return;
    }
    mounted_ = true;
  }
  ~FatFileSystem() {
    if (mounted_ && !Run("fusermount -u " + mount_point().string())) Run("umount " + mount_point().string());
  }
  FatFileSystem(const FatFileSystem&) = delete;
  FatFileSystem& operator=(const FatFileSystem&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }
  std::filesystem::path mount_point() const { return folder_ / "mnt"; }

 private:
  TempDirectory folder_;
  bool mounted_ = false;
  std::string why_not_;
};

// Where the file system refuses every mode and owner, saving over a file,
// saving anew and making a key file all work: the refusal is no failure.
// Erasing works there too, without hard links or a rename that replaces
// nothing.
TEST(FileReplacePosixTest, SavesWorkOnAFileSystemWithoutOwnersOrModes) {
  const FatFileSystem fat;
  if (!fat.mounted()) GTEST_SKIP() << "no FAT file system to try: " << fat.why_not();
  const std::filesystem::path folder = fat.mount_point();
  for (const auto way : {posix::NewFile::kUnnamedWherePossible, posix::NewFile::kNamed}) {
    SCOPED_TRACE(way == posix::NewFile::kNamed ? "named" : "unnamed");
    posix::ReplaceFileAtomically(folder / "m.dtrs", "first", way);
    EXPECT_NO_THROW(posix::ReplaceFileAtomically(folder / "m.dtrs", "second", way));
    EXPECT_EQ(ReadFileBytes(folder / "m.dtrs"), "second");
    EXPECT_NO_THROW(posix::CreatePrivateFile(folder / "key", "key", way));
    EXPECT_EQ(ReadFileBytes(folder / "key"), "key");
    EXPECT_EQ(ListFolder(folder), "key m.dtrs");
    // The message read there can be erased too.
    EXPECT_EQ(EraseFileByIdentity(folder / "m.dtrs", ReadOnlyFile(folder / "m.dtrs").identity()), ErasedFile::kGone);
    EXPECT_EQ(ListFolder(folder), "key");
    std::filesystem::remove(folder / "key");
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
