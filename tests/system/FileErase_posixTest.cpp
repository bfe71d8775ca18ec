// Erasing on POSIX systems while another program swaps names around.
#include <fcntl.h>
#include <stdio.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "system/FileErase.h"
#include "system/FileError.h"
#include "system/ReadOnlyFile.h"
#include "support/TempDirectory.h"

namespace tegami {
namespace {

using testing::ListFolder;
using testing::ReadFileBytes;
using testing::TempDirectory;
using testing::WriteFileBytes;

bool Exchange(const std::filesystem::path& a, const std::filesystem::path& b) {
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

// The message and a file to keep change names over and over while the
// message is erased: however the swaps fall, the file to keep is never the
// one removed, and both names end up holding one of the two files again.
TEST(FileErase_posixTest, ASwapAtAnyMomentNeverErasesTheFileSwappedIn) {
  constexpr int kTries = 500;
  TempDirectory folder;
  const std::filesystem::path message = folder / "message.dtrs";
  const std::filesystem::path keep = folder / "keep.dtrs";
  WriteFileBytes(message, "message");
  WriteFileBytes(keep, "keep");
  if (!Exchange(message, keep)) {
    GTEST_SKIP() << "the file system of " << folder.path() << " cannot exchange two names: " << std::strerror(errno);
  }

  int erased = 0;
  int refused = 0;
  int wrong = 0;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    std::filesystem::remove(message);
    std::filesystem::remove(keep);
    WriteFileBytes(message, "message");
    WriteFileBytes(keep, "keep");
    const FileIdentity read = ReadOnlyFile(message).identity();

    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
      while (!stop.load()) {
        if (Exchange(message, keep)) ++swaps;
      }
    });
    // The erase starts while the names are already changing hands.
    while (swaps.load() == 0) std::this_thread::yield();
    try {
      (void)EraseFileByIdentity(message, read);
      ++erased;
    } catch (const FileError&) {
      ++refused;
    }
    stop = true;
    swapper.join();

    const std::string left = ListFolder(folder.path());
    const bool kept = (left.find("keep.dtrs") != std::string::npos && ReadFileBytes(keep) == "keep") ||
                      (left.find("message.dtrs") != std::string::npos && ReadFileBytes(message) == "keep");
    if (!kept) {
      ++wrong;
      ADD_FAILURE() << "attempt " << attempt << ": the file to keep was removed; left: " << left;
    }
    EXPECT_TRUE(left == "keep.dtrs" || left == "keep.dtrs message.dtrs") << left;
  }
  std::cout << "swap race: " << kTries << " tries, " << erased << " erased, " << refused
            << " refused (the name held the other file), " << wrong << " wrong erases\n";
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace tegami
