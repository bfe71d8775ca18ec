#include "codec/KeyFile.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "codec/CipherDecode.h"
#include "codec/CodecTestSupport.h"
#include "system/NativePath.h"
#include "system/ProgramDirectory.h"
#include "support/HostileFiles.h"
#include "support/TempDirectory.h"

namespace tegami {
namespace {

using testing::BuiltInKey;
using testing::HostileFiles;
using testing::MultiCharacterKey;
using testing::ReadFileBytes;
using testing::TempDirectory;
using testing::WriteFileBytes;

// A temporary program folder for the life of the fixture.
class KeyFileTest : public ::testing::Test {
 protected:
  KeyFileTest() { SetProgramDirectoryForTesting(folder_.path()); }
  ~KeyFileTest() override { SetProgramDirectoryForTesting({}); }

  std::filesystem::path KeyFile() const { return folder_ / u8"鍵"; }

  // Writes the example message (text "Aあ", modes 3 and 2) with the record's key
  // and returns the file's bytes.
  std::string WriteExample(MessageRecord record, const char* name = "m.dtrs") const {
    record.SavePath = PathText(folder_ / name);
    record.SourceText = u"A\u3042";
    record.DisplayMode = 3;
    record.DeleteMode = 2;
    EncodeMessageFile(record);
    return ReadFileBytes(folder_ / name);
  }

  TempDirectory folder_;
};

TEST_F(KeyFileTest, NoKeyFileGivesTheBuiltInKeyAndTheSameFilesAsEver) {
  MessageRecord record;
  LoadProgramCodeTable(record);
  EXPECT_TRUE(SameKey(record, BuiltInKey()));
  // The bytes that the example message has always been written as.
  EXPECT_EQ(WriteExample(record), testing::ExampleFileBytes());
}

TEST_F(KeyFileTest, AKeyFileOfLongCodeStringsWritesAndReadsItsOwnFiles) {
  WriteFileBytes(KeyFile(), FormatKeyFile(MultiCharacterKey()));
  MessageRecord writer;
  LoadProgramCodeTable(writer);
  ASSERT_TRUE(SameKey(writer, MultiCharacterKey()));
  writer.SavePath = PathText(folder_ / "m.dtrs");
  writer.SourceText = u"鍵のある手紙 with a key\r\n";
  writer.SenderName = u"差出人";
  writer.DisplayMode = 2;
  writer.DeleteMode = 1;
  writer.PassWordValue = u"secret";
  EncodeMessageFile(writer);

  MessageRecord reader;
  LoadProgramCodeTable(reader);
  reader.OpenPath = writer.SavePath;
  DecodeMessageFile(reader);
  EXPECT_EQ(reader.DecodedText, writer.SourceText);
  EXPECT_EQ(reader.SenderName, writer.SenderName);
  EXPECT_EQ(reader.DisplayMode, 2);
  EXPECT_EQ(reader.DeleteMode, 1);
  EXPECT_EQ(reader.PassWordValue, u"secret");

  // Without the key file the same message reads as something else, or fails.
  std::filesystem::remove(KeyFile());
  MessageRecord stranger;
  LoadProgramCodeTable(stranger);
  stranger.OpenPath = writer.SavePath;
  try {
    DecodeMessageFile(stranger);
    EXPECT_NE(stranger.DecodedText, writer.SourceText);
  } catch (const MessageFileError&) {
  }
}

TEST_F(KeyFileTest, TheFormatAllowsCommentsBlanksAnyOrderAndBothLineEnds) {
  const std::string text =
      "\xEF\xBB\xBF# 仲間うちの鍵\r\n"
      "\r\n"
      "  Digit9 = M~ !  \r\n"
      "MinusCode=Neg\n"
      "\t# Digit0 = not this one\n"
      "FirstMask = 0x1234\n"
      "SecondMask = 3855\n"  // 0x0F0F in decimal
      "Digit0 = A\nDigit1 = BC\nDigit2 = BD\nDigit3 = E\nDigit4 = FGH\n"
      "Digit5 = FGI\nDigit6 = J\nDigit7 = K9\nDigit8 = L";  // no line break at the end
  MessageRecord record;
  ParseKeyFile(text, KeyFile(), record);
  EXPECT_TRUE(SameKey(record, MultiCharacterKey()));
}

TEST_F(KeyFileTest, EachBrokenKeyFileIsReportedWithItsLineAndNothingIsWrittenOrRead) {
  // Line 1 is a comment; the entries are on lines 2 to 14 in this order.
  const char* kEntries[] = {"FirstMask = 0x1234", "SecondMask = 0x0F0F", "MinusCode = Neg",
                            "Digit0 = A",         "Digit1 = BC",         "Digit2 = BD",
                            "Digit3 = E",         "Digit4 = FGH",        "Digit5 = FGI",
                            "Digit6 = J",         "Digit7 = K9",         "Digit8 = L",
                            "Digit9 = M~ !"};
  struct Case {
    const char* what;
    std::size_t entry;        // the entry replaced (or dropped, with an empty line)
    const char* replacement;
    std::size_t line;
    std::string problem;
  } cases[] = {
      {"mask too large", 1, "SecondMask = 0x8000", 3, "「SecondMask」の値が大きすぎます（0x7FFF まで）"},
      {"mask far too large", 0, "FirstMask = 99999999999999999999999", 2, "「FirstMask」の値が大きすぎます"},
      {"mask not a number", 0, "FirstMask = 12ab", 2, "「FirstMask」の値が数ではありません"},
      {"empty code", 6, "Digit3 =", 8, "「Digit3」が空です"},
      {"duplicate code", 12, "Digit9 = J", 14, "「Digit9」の符号は「Digit6」（11 行目）と同じです"},
      {"code that begins another", 12, "Digit9 = Ne", 14, "「Digit9」の符号で「MinusCode」（4 行目）の符号が始まります"},
      {"code that another begins", 12, "Digit9 = FGHI", 14, "「Digit9」の符号は「Digit4」（9 行目）の符号で始まります"},
      {"non-ASCII code", 3, "Digit0 = Ａ", 5, "「Digit0」に使えない文字があります"},
      {"missing entry", 12, "", 14, "ファイルが終わりましたが「Digit9」がありません"},
      {"unknown entry", 5, "Digit10 = X", 7, "「=」の前が項目の名前ではありません"},
      {"no equals sign", 5, "Digit2 BD", 7, "「名前 = 値」の形ではありません"},
      {"an entry twice", 5, "Digit1 = BD", 7, "「Digit1」が二度あります（6 行目にも）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = "# 鍵\n";
    for (std::size_t entry = 0; entry < std::size(kEntries); ++entry) {
      text += std::string(entry == c.entry ? c.replacement : kEntries[entry]) + "\n";
    }
    WriteFileBytes(KeyFile(), text);

    MessageRecord record;
    LoadCodeTable(record);  // a key from an earlier load must not survive the failure
    try {
      LoadProgramCodeTable(record);
      ADD_FAILURE() << "no KeyFileError";
    } catch (const KeyFileError& error) {
      const std::string expected = "「" + KeyFile().string() + "」の " + std::to_string(c.line) + " 行目: ";
      EXPECT_TRUE(std::string(error.what()).starts_with(expected)) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos) << error.what();
      EXPECT_EQ(error.line(), c.line);
      EXPECT_EQ(error.path(), KeyFile());
    }
    // A caller that went on regardless could neither write nor read a file.
    record.SavePath = PathText(folder_ / "m.dtrs");
    record.OpenPath = record.SavePath;
    EXPECT_THROW(EncodeMessageFile(record), std::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "m.dtrs"));
    WriteFileBytes(folder_ / "m.dtrs", WriteExample(BuiltInKey(), "other.dtrs"));
    EXPECT_THROW(DecodeMessageFile(record), std::invalid_argument);
    EXPECT_EQ(record.DecodedText, u"");
    std::filesystem::remove(folder_ / "m.dtrs");
  }
}

// The entries of the multi-character key, joined by `line_end`.
std::string KeyText(const std::string& line_end, const char* first_mask = "0x1234") {
  const std::string entries[] = {std::string("FirstMask = ") + first_mask,
                                 "SecondMask = 0x0F0F", "MinusCode = Neg", "Digit0 = A", "Digit1 = BC",
                                 "Digit2 = BD", "Digit3 = E", "Digit4 = FGH", "Digit5 = FGI", "Digit6 = J",
                                 "Digit7 = K9", "Digit8 = L", "Digit9 = M~ !"};
  std::string text;
  for (const auto& entry : entries) text += entry + line_end;
  return text;
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  return text.replace(text.find(from), from.size(), to);
}

TEST_F(KeyFileTest, LinesMayEndInCarriageReturnsAlone) {
  MessageRecord record;
  ParseKeyFile(KeyText("\r"), KeyFile(), record);
  EXPECT_TRUE(SameKey(record, MultiCharacterKey()));
}

// A line is counted once whatever ends it: a reader that took the LF of a
// CR LF pair for a line of its own would name line 25 for line 13.
TEST_F(KeyFileTest, LinesAreCountedOnceWhateverEndsThem) {
  for (const char* line_end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(line_end)));
    struct Case {
      std::string text;
      std::size_t line;
    } cases[] = {
        {Replaced(KeyText(line_end), "Digit9 = M~ !", "Digit9 = FGH"), 13},
        {Replaced(KeyText(line_end), "SecondMask = 0x0F0F", "SecondMask = 0x8000"), 2},
        {"# 鍵" + std::string(line_end) + line_end + Replaced(KeyText(line_end), "Digit4 = FGH", "Digit4 FGH"), 10},
    };
    for (const auto& c : cases) {
      MessageRecord record;
      try {
        ParseKeyFile(c.text, "/keys/鍵", record);
        ADD_FAILURE() << "no KeyFileError";
      } catch (const KeyFileError& error) {
        EXPECT_EQ(error.line(), c.line) << error.what();
        EXPECT_NE(std::string(error.what()).find(" " + std::to_string(c.line) + " 行目"), std::string::npos)
            << error.what();
      }
    }
  }
}

// 0x7FFF is the largest mask allowed, in either notation; one more is refused.
TEST_F(KeyFileTest, TheLargestMaskIsAllowed) {
  std::string text = Replaced(KeyText("\n", "0x7FFF"), "SecondMask = 0x0F0F", "SecondMask = 32767");
  MessageRecord record;
  ParseKeyFile(text, KeyFile(), record);
  EXPECT_EQ(record.FirstMask, 0x7FFF);
  EXPECT_EQ(record.SecondMask, 0x7FFF);
  EXPECT_THROW(ParseKeyFile(Replaced(text, "32767", "32768"), KeyFile(), record), KeyFileError);
}

// The fingerprint two people compare: of the key, not of its file's text.
TEST_F(KeyFileTest, TheFingerprintIsTheKeysWhateverItsFileAndDiffersBetweenKeys) {
  // Pinned: every build and system shows the same fingerprint for a key.
  EXPECT_EQ(KeyFingerprint(BuiltInKey()), "CCBB-6568-364B-41EA");
  EXPECT_EQ(KeyFingerprint(MultiCharacterKey()), "D09D-B72F-609C-B022");

  // The same key written three ways.
  for (const std::string& text : {FormatKeyFile(MultiCharacterKey()), KeyText("\r\n"),
                                  Replaced(KeyText("\n"), "SecondMask = 0x0F0F", "# again\nSecondMask = 3855")}) {
    MessageRecord record;
    ParseKeyFile(text, KeyFile(), record);
    EXPECT_EQ(KeyFingerprint(record), KeyFingerprint(MultiCharacterKey()));
  }

  // A change of any one entry changes it.
  std::set<std::string> seen = {KeyFingerprint(MultiCharacterKey())};
  for (std::size_t entry = 0; entry < 13; ++entry) {
    MessageRecord changed = MultiCharacterKey();
    if (entry == 0) changed.FirstMask ^= 1;
    if (entry == 1) changed.SecondMask ^= 0x4000;
    if (entry == 2) changed.MinusCode = u"Neh";
    if (entry >= 3) changed.DigitCodes[entry - 3] += u"Z";
    EXPECT_TRUE(seen.insert(KeyFingerprint(changed)).second) << "entry " << entry;
  }
  // Swapping two code strings is another key too.
  MessageRecord swapped = MultiCharacterKey();
  std::swap(swapped.DigitCodes[0], swapped.DigitCodes[3]);
  EXPECT_TRUE(seen.insert(KeyFingerprint(swapped)).second);

  // Four groups of four hexadecimal digits that quote nothing of the key.
  const std::string shown = KeyFingerprint(MultiCharacterKey());
  ASSERT_EQ(shown.size(), 19u) << shown;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (i % 5 == 4) {
      EXPECT_EQ(shown[i], '-') << shown;
    } else {
      EXPECT_NE(std::string_view("0123456789ABCDEF").find(shown[i]), std::string_view::npos) << shown;
    }
  }
}

// A message may be shown to anyone at the screen: it names the line, the entry
// and the problem, never a value of the key, and quotes no junk as it stands.
TEST_F(KeyFileTest, MessagesNeverQuoteTheKeyNorJunk) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t line;
    std::string problem;
  } cases[] = {
      {"CR line ends, a mask too large", KeyText("\r", "0x8000"), 1, "「FirstMask」の値が大きすぎます"},
      {"a mask that is no number", KeyText("\n", "Neg FGH BD"), 1, "「FirstMask」の値が数ではありません"},
      {"a code twice", Replaced(KeyText("\n"), "Digit9 = M~ !", "Digit9 = FGH"), 13,
       "「Digit9」の符号は「Digit4」（8 行目）と同じです"},
      {"binary junk as a name", "\x01\x02\xFF\x1B[2J = 1\n", 1, "「=」の前が項目の名前ではありません"},
      {"a very long name", std::string(5000, 'A') + " = 1\n", 1, "「=」の前が項目の名前ではありません"},
      {"a code string as a name", Replaced(KeyText("\n"), "Digit4 = FGH", "FGH = Digit4"), 8,
       "「=」の前が項目の名前ではありません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MessageRecord record;
    try {
      // A path of its own: the temporary folder's random name could hold a value.
      ParseKeyFile(c.text, "/keys/鍵", record);
      ADD_FAILURE() << "no KeyFileError";
    } catch (const KeyFileError& error) {
      const std::string message = error.what();
      EXPECT_EQ(error.line(), c.line);
      EXPECT_NE(message.find(c.problem), std::string::npos) << message;
      for (const char* value : {"0x8000", "0x0F0F", "Neg", "FGH", "BD", "M~ !"}) {
        EXPECT_EQ(message.find(value), std::string::npos) << value << " in " << message;
      }
      EXPECT_LT(message.size(), 400u) << message;
      for (const char byte : message) EXPECT_GE(static_cast<unsigned char>(byte), 0x20) << message;
    }
  }
}

TEST_F(KeyFileTest, HostileKeyFilesAreErrorsNotTheBuiltInKey) {
  for (const auto& hostile : HostileFiles(KeyText("\n") + std::string(kMaxKeyFileSize, '#'))) {
    SCOPED_TRACE(hostile.name);
    std::filesystem::remove_all(folder_.path());
    std::filesystem::create_directory(folder_.path());
    hostile.make(KeyFile());
    MessageRecord record;
    LoadCodeTable(record);
    try {
      LoadProgramCodeTable(record);
      ADD_FAILURE() << "loaded";
    } catch (const KeyFileError& error) {
      EXPECT_EQ(error.line(), 0u);
      EXPECT_NE(std::string(error.what()).find(KeyFile().string()), std::string::npos) << error.what();
    }
    EXPECT_NE(CheckCodeTable(record), "") << "no key is left in the record";
  }
}

TEST_F(KeyFileTest, AKeyFileThatCannotBeReadIsAnErrorNotTheBuiltInKey) {
  std::filesystem::create_directory(KeyFile());
  MessageRecord record;
  try {
    LoadProgramCodeTable(record);
    ADD_FAILURE() << "no KeyFileError";
  } catch (const KeyFileError& error) {
    EXPECT_EQ(std::string(error.what()), "「" + KeyFile().string() + "」を開けません（フォルダーです）");
    EXPECT_EQ(error.line(), 0u);
  }
  std::filesystem::remove(KeyFile());
  WriteFileBytes(KeyFile(), std::string(kMaxKeyFileSize + 1, '#'));
  EXPECT_THROW(LoadProgramCodeTable(record), KeyFileError);
  EXPECT_THROW(LoadKeyFile(folder_ / "missing", record), KeyFileError);
}

// A key kept elsewhere and linked in, whose target is gone (a drive that is
// not mounted): the built-in key would write messages every copy reads.
TEST_F(KeyFileTest, ALinkToAKeyFileThatIsGoneIsAnErrorNotTheBuiltInKey) {
  std::error_code no_links;
  std::filesystem::create_symlink(folder_ / "unmounted" / u8"鍵", KeyFile(), no_links);
  if (no_links) GTEST_SKIP() << "this system makes no symbolic links (wine)";
  MessageRecord record;
  try {
    LoadProgramCodeTable(record);
    ADD_FAILURE() << "no KeyFileError";
  } catch (const KeyFileError& error) {
    EXPECT_EQ(std::string(error.what()), "「" + KeyFile().string() + "」を開けません（リンク先のファイルが見つかりません）");
    EXPECT_EQ(error.line(), 0u);
  }
  EXPECT_NE(CheckCodeTable(record), "");
}

}  // namespace
}  // namespace tegami
