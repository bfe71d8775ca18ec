/*
 * Creates files in a fresh temporary folder and opens them through ReadOnlyFile or ReadSmallFile,
 * telling the outcomes apart by exception type: nothing there, a link without its target, or
 * another refusal. The size limit and the identity that later operations compare are checked on
 * ordinary files.
 */
#include "system/ReadOnlyFile.h"

#include <gtest/gtest.h>

#include <string>

#include "system/FileError.h"
#include "support/HostileFiles.h"
#include "support/TempDirectory.h"

namespace tegami {
namespace {

using testing::TempDirectory;
using testing::WriteFileBytes;

TEST(ReadOnlyFileTest, HostileFilesAreRefusedAtOnce) {
  constexpr std::size_t kLimit = 1024;
  // The content is one byte over the limit, so a file refused for its size alone fails too.
  for (const auto& hostile : testing::HostileFiles(std::string(kLimit + 1, 'x'))) {
    SCOPED_TRACE(hostile.name);
    TempDirectory folder;
    hostile.make(folder / "f");
    try {
      ReadSmallFile(folder / "f", kLimit);
      ADD_FAILURE() << "read";
    } catch (const FileMissing& error) {
      // Handlers are tried in order, so the specific types stand before FileError.
      ADD_FAILURE() << "counted as missing: " << error.what();
    } catch (const LinkTargetMissing& error) {
      EXPECT_TRUE(hostile.dangling_link) << error.what();
    } catch (const FileError& error) {
      EXPECT_FALSE(hostile.dangling_link) << error.what();
      EXPECT_NE(std::string(error.what()).find((folder / "f").string()), std::string::npos) << error.what();
    }
  }
}

TEST(ReadOnlyFileTest, MissingMeansNothingAtAllIsThere) {
  TempDirectory folder;
  EXPECT_THROW(ReadOnlyFile(folder / "none"), FileMissing);
  EXPECT_THROW(ReadOnlyFile(folder / "no folder" / "none"), FileMissing);
  WriteFileBytes(folder / "file", "x");
  try {
    ReadOnlyFile(folder / "file" / "none");
    ADD_FAILURE() << "opened";
  } catch (const FileMissing&) {
    ADD_FAILURE() << "a file where a folder should be counted as missing";
  } catch (const FileError& error) {
    EXPECT_EQ(error.error_number(), ENOTDIR);
  }
}

TEST(ReadOnlyFileTest, ReadsUpToTheLimitAndTellsTheFileApart) {
  TempDirectory folder;
  WriteFileBytes(folder / "f", std::string(1024, 'x'));
  EXPECT_EQ(ReadSmallFile(folder / "f", 1024).size(), 1024u);
  // The limit is inclusive: 1024 bytes pass with 1024 and throw with 1023.
  EXPECT_THROW(ReadSmallFile(folder / "f", 1023), FileError);

  std::filesystem::create_hard_link(folder / "f", folder / "same");
  std::filesystem::copy_file(folder / "f", folder / "copy");
  const FileIdentity identity = ReadOnlyFile(folder / "f").identity();
  // A hard link is the same file under a second name, while a copy with equal bytes is another
  // file.
  EXPECT_EQ(ReadOnlyFile(folder / "same").identity(), identity);
  EXPECT_FALSE(ReadOnlyFile(folder / "copy").identity() == identity);
}

}  // namespace
}  // namespace tegami
