/*
 * Pins down the speed settings file byte for byte: what is written, which contents are read, which
 * exception each unreadable path raises, and how typed text becomes a 32-bit value. Tests that
 * touch the disk work in a TempDirectory of their own and call the file 設定, so a non-ASCII name
 * goes through reading and writing. Where a read may fail, the output struct is seeded first, so
 * that a value left alone can be told from one that was stored. The narrower exception types are
 * caught ahead of SettingsFileError, because the first handler that matches wins.
 */
#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "system/FileError.h"
#include "system/ProgramDirectory.h"
#include "support/HostileFiles.h"
#include "support/TempDirectory.h"

namespace tegami {
namespace {

using testing::ReadFileBytes;
using testing::TempDirectory;
using testing::WriteFileBytes;

// The loop variable is unsigned because a plain char with its top bit set may be negative, and
// byte >> 4 would then index before the digits. Byte 0x2D takes digits[2] and digits[13] and gives
// "2D"; empty input gives an empty string.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char byte : bytes) {
    if (!hex.empty()) hex += ' ';
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

// Each number is followed by a space and CR LF, and a non-negative one has a leading space where
// the minus sign would stand: 100 becomes 20 31 30 30 20 0D 0A, while -5 becomes 2D 35 20 0D 0A.
TEST(SettingsFileTest, FormatWritesTheExactBytes) {
  struct Case {
    SpeedSettings settings;
    const char* hex;
  };
  const Case cases[] = {
      {{100, 50}, "20 31 30 30 20 0D 0A 20 35 30 20 0D 0A"},
      {{250, 30}, "20 32 35 30 20 0D 0A 20 33 30 20 0D 0A"},
      {{-5, 0}, "2D 35 20 0D 0A 20 30 20 0D 0A"},
      {{INT_MIN, INT_MAX},
       "2D 32 31 34 37 34 38 33 36 34 38 20 0D 0A 20 32 31 34 37 34 38 33 36 34 37 20 0D 0A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(FormatSettingsFile(c.settings)), c.hex) << c.settings.TimeStampDelay;
  }
  // A default-constructed SpeedSettings holds 100 and 50, so it must give the same bytes as the
  // first case.
  EXPECT_EQ(Hex(FormatSettingsFile(SpeedSettings{})), "20 31 30 30 20 0D 0A 20 35 30 20 0D 0A");
}

TEST(SettingsFileTest, ReadingRule) {
  struct Case {
    std::string contents;
    std::optional<std::pair<int, int>> values;  // empty: the reading fails
  };
  // Spaces, line ends or a single comma separate the values, and later lines are ignored. A tab
  // does not separate, and a leading or doubled comma fails the reading. Halves go to the even
  // neighbour, so 2.5 and 3.5 read as 2 and 4.
  const Case cases[] = {
      {" 100 \r\n 50 \r\n", {{100, 50}}},
      {"250\r\n30", {{250, 30}}},
      {"250,30", {{250, 30}}},
      {"250 30", {{250, 30}}},
      {"250 , 30", {{250, 30}}},
      {"\r\n\r\n  250\n\n30\n\n\nanything after", {{250, 30}}},
      {"-5 \r\n 0 \r\n", {{-5, 0}}},
      {"+7 -0", {{7, 0}}},
      {"-2147483648 2147483647", {{INT_MIN, INT_MAX}}},
      {"2.5 3.5", {{2, 4}}},
      {"\xEF\xBB\xBF 250 \r\n 30 \r\n", {{250, 30}}},  // a byte order mark, as some editors write
      {"\xEF\xBB\xBF", std::nullopt},
      {" \xEF\xBB\xBF""250 30", std::nullopt},  // a mark only at the very start
      {"", std::nullopt},
      {" \r\n ", std::nullopt},
      {"250", std::nullopt},
      {"250 \r\n", std::nullopt},
      {"2147483648 1", std::nullopt},
      {"1 -2147483649", std::nullopt},
      {"abc 1", std::nullopt},
      {"1 2x", std::nullopt},
      {",30 40", std::nullopt},
      {"250,,30", std::nullopt},
      {"1\t2", std::nullopt},
  };
  TempDirectory folder;
  const auto path = folder / u8"設定";
  for (const Case& c : cases) {
    WriteFileBytes(path, c.contents);
    // No case expects -1, so a value that the reader failed to store shows up as a mismatch.
    SpeedSettings read{-1, -1};
    if (c.values) {
      EXPECT_NO_THROW(ReadSettingsFile(path, read)) << Hex(c.contents);
      EXPECT_EQ(read.TimeStampDelay, c.values->first) << Hex(c.contents);
      EXPECT_EQ(read.StaffScrollDelay, c.values->second) << Hex(c.contents);
    } else {
      try {
        ReadSettingsFile(path, read);
        ADD_FAILURE() << "read " << Hex(c.contents);
      } catch (const SettingsFileMissing&) {
        ADD_FAILURE() << "an existing file counted as missing: " << Hex(c.contents);
      } catch (const SettingsFileError& error) {
        EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
      }
    }
    EXPECT_EQ(ReadFileBytes(path), c.contents) << "reading never changes the file";
  }
}

// The file holds one value, so reading stores 250 and then fails, leaving the second field at its
// seeded 2. A caller that catches the error can therefore hold a half-updated struct.
TEST(SettingsFileTest, EachValueIsStoredAsSoonAsItIsRead) {
  TempDirectory folder;
  WriteFileBytes(folder / u8"設定", " 250 \r\n");
  SpeedSettings read{1, 2};
  EXPECT_THROW(ReadSettingsFile(folder / u8"設定", read), SettingsFileError);
  EXPECT_EQ(read.TimeStampDelay, 250);
  EXPECT_EQ(read.StaffScrollDelay, 2);
}

TEST(SettingsFileTest, OnlyAnAbsentFileCountsAsMissing) {
  TempDirectory folder;
  SpeedSettings read;
  EXPECT_THROW(ReadSettingsFile(folder / u8"設定", read), SettingsFileMissing);
  // An absent parent folder counts as a missing file too.
  EXPECT_THROW(ReadSettingsFile(folder / "no folder" / u8"設定", read), SettingsFileMissing);

  std::filesystem::create_directory(folder / "a folder");
  WriteFileBytes(folder / "a file", "x");
  // The second path goes through a regular file as if it were a folder. POSIX reports that as
  // ENOTDIR rather than ENOENT, and it must not be taken for an absent file.
  for (const auto& path : {folder / "a folder", folder / "a file" / u8"設定"}) {
    try {
      ReadSettingsFile(path, read);
      ADD_FAILURE() << "read " << path;
    } catch (const SettingsFileMissing& error) {
      ADD_FAILURE() << "counted as missing: " << error.what();
    } catch (const SettingsFileError& error) {
      EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
    }
  }
}

// None of these may make the reader wait or read without end, and none is a
// missing file that the viewer would create anew over whatever is there.
TEST(SettingsFileTest, HostileFilesAreFilesThatCannotBeRead) {
  // The oversized contents begin with two valid values, 13 bytes, followed by kMaxSettingsFileSize
  // spaces. They exceed the limit by 13 bytes, and a reader that parsed them without minding the
  // size would succeed and fail the test.
  for (const auto& hostile :
       testing::HostileFiles(" 100 \r\n 50 \r\n" + std::string(kMaxSettingsFileSize, ' '))) {
    SCOPED_TRACE(hostile.name);
    TempDirectory folder;
    const auto path = folder / u8"設定";
    hostile.make(path);
    // Taken after the hostile entry is made, so the comparison at the end shows whether reading
    // added or removed anything, such as the target of a dangling link.
    const std::string before = testing::ListFolder(folder.path());
    SpeedSettings read{1, 2};
    try {
      ReadSettingsFile(path, read);
      ADD_FAILURE() << "read";
    } catch (const SettingsFileMissing& error) {
      ADD_FAILURE() << "counted as missing: " << error.what();
    } catch (const SettingsFileDanglingLink& error) {
      EXPECT_TRUE(hostile.dangling_link) << error.what();
    } catch (const SettingsFileError& error) {
      EXPECT_FALSE(hostile.dangling_link) << error.what();
      EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
    }
    // Unlike a file with one good value, a hostile file must leave both seeded values alone.
    EXPECT_EQ(read.TimeStampDelay, 1);
    EXPECT_EQ(read.StaffScrollDelay, 2);
    EXPECT_EQ(testing::ListFolder(folder.path()), before);
  }
}

// The limit is inclusive: the 10 bytes of values are padded with kMaxSettingsFileSize - 10 spaces,
// which lands exactly on it.
TEST(SettingsFileTest, AFileOfExactlyTheLargestSizeIsRead) {
  TempDirectory folder;
  const std::string contents = " 7 \r\n 8 \r\n";
  WriteFileBytes(folder / u8"設定", contents + std::string(kMaxSettingsFileSize - contents.size(), ' '));
  SpeedSettings read;
  ReadSettingsFile(folder / u8"設定", read);
  EXPECT_EQ(read.TimeStampDelay, 7);
  EXPECT_EQ(read.StaffScrollDelay, 8);
}

TEST(SettingsFileTest, WriteReplacesAtomicallyAndReadsBack) {
  TempDirectory folder;
  SetProgramDirectoryForTesting(folder.path());
  EXPECT_EQ(SettingsFilePath(), folder / u8"設定");
  // Longer than the 10 bytes written next, so any old tail left behind would show in the byte
  // comparison.
  WriteFileBytes(SettingsFilePath(), "old contents that are longer than the new ones");
  WriteSettingsFile(SettingsFilePath(), {-5, 0});
  EXPECT_EQ(Hex(ReadFileBytes(SettingsFilePath())), "2D 35 20 0D 0A 20 30 20 0D 0A");
  EXPECT_EQ(testing::ListFolder(folder.path()), "設定") << "no temporary file stays";
  SpeedSettings read;
  ReadSettingsFile(SettingsFilePath(), read);
  EXPECT_EQ(read.TimeStampDelay, -5);
  EXPECT_EQ(read.StaffScrollDelay, 0);
  SetProgramDirectoryForTesting({});

  // Writing does not create a missing parent folder; it throws and leaves nothing there.
  EXPECT_THROW(WriteSettingsFile(folder / "no folder" / u8"設定", {}), FileError);
  EXPECT_FALSE(std::filesystem::exists(folder / "no folder"));
}

TEST(SettingsFileTest, AcceptConversion) {
  struct Case {
    std::u16string text;
    std::optional<std::int32_t> value;
  };
  // The range is checked after rounding half to even: 2147483647.4 rounds down and fits,
  // 2147483647.5 would become 2147483648 and gives no value, and -2147483648.5 goes to the even
  // -2147483648 and fits. Digits beyond the half count, so 2.500001 gives 3.
  const Case cases[] = {
      {u"7", 7},
      {u"  7  ", 7},
      {u"\t-7\t", -7},
      {u"+7", 7},
      {u"0", 0},
      {u"-0", 0},
      {u"007", 7},
      {u"2.5", 2},
      {u"3.5", 4},
      {u"-2.5", -2},
      {u"-3.5", -4},
      {u"2.50000", 2},
      {u"2.500001", 3},
      {u"2.4999999999999", 2},
      {u"0.5", 0},
      {u"1.5", 2},
      {u".5", 0},
      {u".51", 1},
      {u"3.", 3},
      {u"2147483647", INT_MAX},
      {u"2147483647.4", INT_MAX},
      {u"-2147483648", INT_MIN},
      {u"-2147483648.5", INT_MIN},
      {u"2147483646.5", 2147483646},
      {u"2147483647.5", std::nullopt},
      {u"2147483648", std::nullopt},
      {u"-2147483649", std::nullopt},
      {u"99999999999999999999999", std::nullopt},
      {u"", std::nullopt},
      {u"   ", std::nullopt},
      {u"abc", std::nullopt},
      {u"1 2", std::nullopt},
      {u"1,000", std::nullopt},
      {u"1e3", std::nullopt},
      {u"+", std::nullopt},
      {u"-", std::nullopt},
      {u".", std::nullopt},
      {u"+-1", std::nullopt},
      {u"1.2.3", std::nullopt},
      {u"０", std::nullopt},
      {u"0x10", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertSpeedText(c.text), c.value) << std::string(c.text.begin(), c.text.end());
  }
}

}  // namespace
}  // namespace tegami
