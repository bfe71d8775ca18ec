// The bytes the writer produces, pinned: message files saved by earlier
// versions must keep reading, and files saved now must read in earlier
// versions, so the writer's output may never change, however it is built.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <tuple>
#include <string>

#include "codec/CharacterCipher.h"
#include "codec/CipherDecode.h"
#include "codec/CodecTestSupport.h"
#include "system/CodePage932.h"
#include "system/NativePath.h"
#include "support/TempDirectory.h"

namespace tegami {
namespace {

using namespace std::string_literals;
using testing::BuiltInKey;
using testing::MultiCharacterKey;
using testing::ReadFileBytes;
using testing::TempDirectory;

std::filesystem::path Fixture(const char* name) { return std::filesystem::path(TEGAMI_FIXTURE_DIR) / name; }

// A text with a little of everything a message can hold: kana and kanji,
// half-width katakana, Latin letters and digits, NUL, tab and line breaks,
// the characters written as look-alikes (U+301C, U+00A5, U+2212), characters
// that code page 932 cannot carry (é, a surrogate pair, lone halves),
// NEC and IBM extensions, the private use area and U+FFFD.
const std::u16string& MixedText() {
  static const std::u16string text =
      u"拝啓　桜の花が咲き始めましたね。\r\nThe quick brown fox, 0123456789 ~!@#$%^&*()_+{}|:\"<>?\t"
      u"ｶﾀｶﾅ ｧｨｩｪｫ ﾞﾟ ひらがな カタカナ 漢字 髙﨑 ①②Ⅻ ㈱ ¬∵ "
      u"\u301C\uFF5E \u00A5\\ \u2212\uFF0D \u00E9 \U0001F600 \xD800 \xDFFF \uE000\uE757 \uFFFD \x7F\x80\xA0"
      u"\0end"s;
  return text;
}

std::string WrittenBytes(const MessageRecord& key, const std::u16string& text, const std::u16string& name,
                         std::int32_t display_mode, std::int32_t delete_mode, const std::u16string& password) {
  TempDirectory folder;
  MessageRecord record = key;
  record.SavePath = PathText(folder / "m.dtrs");
  record.SourceText = text;
  record.SenderName = name;
  record.DisplayMode = display_mode;
  record.DeleteMode = delete_mode;
  record.PassWordValue = password;
  EncodeMessageFile(record);
  return ReadFileBytes(folder / "m.dtrs");
}

// The writer's output as the cipher describes it, one character at a time
// through the platform's code page call and the decimal text of the masked
// code: slow and plain, to hold any faster writer to.
std::string PlainWriter(const MessageRecord& key, std::u16string_view text) {
  std::string file;
  for (const char16_t character : text) {
    const auto code = static_cast<std::int16_t>(CodePage932Code(character).value_or(u'?'));
    const auto masked = static_cast<std::int16_t>(code ^ key.FirstMask ^ key.SecondMask);
    std::string payload;
    for (const char symbol : std::to_string(masked)) {
      const std::u16string& code_string = symbol == '-' ? key.MinusCode : key.DigitCodes[symbol - '0'];
      payload.append(code_string.begin(), code_string.end());
    }
    file += {8, 0, static_cast<char>(payload.size() & 0xFF), static_cast<char>(payload.size() >> 8)};
    file += payload;
  }
  return file;
}

// The fixtures were written by the writer as it stood before it was made
// faster (tests/codec/fixtures/README.md).
TEST(WrittenBytesTest, AMixedMessageIsWrittenExactlyAsBefore) {
  struct Case {
    const char* fixture;
    MessageRecord key;
  } cases[] = {{"mixed-builtin-key.dtrs", BuiltInKey()}, {"mixed-multi-character-key.dtrs", MultiCharacterKey()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string expected = ReadFileBytes(Fixture(c.fixture));
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(WrittenBytes(c.key, MixedText(), u"山田 太郎", 2, 1, u"pass\u5BC6\U0001F511") == expected)
        << "the writer's bytes changed: earlier versions could no longer read new files";
  }
}

// What a character reads back as: itself, its look-alike, or "?".
std::u16string AsReadBack(std::u16string_view text) {
  std::u16string read;
  for (const char16_t character : text) {
    const auto code = CodePage932Code(character);
    read.push_back(code ? *CodePage932Character(*code) : u'?');
  }
  return read;
}

TEST(WrittenBytesTest, TheMixedMessageReadsBackFromTheFixtures) {
  for (const auto& [fixture, key] : {std::pair{"mixed-builtin-key.dtrs", BuiltInKey()},
                                     std::pair{"mixed-multi-character-key.dtrs", MultiCharacterKey()}}) {
    SCOPED_TRACE(fixture);
    MessageRecord record = key;
    record.OpenPath = PathText(Fixture(fixture));
    DecodeMessageFile(record);
    EXPECT_TRUE(record.DecodedText == AsReadBack(MixedText()));
    EXPECT_EQ(record.SenderName, u"山田 太郎");
    EXPECT_EQ(record.DisplayMode, 2);
    EXPECT_EQ(record.DeleteMode, 1);
    EXPECT_EQ(record.PassWordValue, u"pass\u5BC6??");
  }
}

// Every UTF-16 unit, in all five sections, under keys whose code strings are
// one byte, up to four bytes, eight bytes and as long as a key allows, one
// after another (the writer prepares each key once and keeps a few), and
// last the built-in key again with other masks.
TEST(WrittenBytesTest, EveryCharacterInEverySectionIsWrittenAsThePlainWriterWritesIt) {
  std::u16string all(0x10000, u'\0');
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) all[unit] = static_cast<char16_t>(unit);
  MessageRecord eight = MultiCharacterKey();
  eight.MinusCode = u"--------";
  for (std::size_t digit = 0; digit < 10; ++digit) {
    eight.DigitCodes[digit] = u"0123456" + std::u16string(1, static_cast<char16_t>(u'a' + digit));
  }
  MessageRecord other_masks = BuiltInKey();
  other_masks.SecondMask ^= 0x0100;
  MessageRecord longest = MultiCharacterKey();
  longest.MinusCode = std::u16string(kMaxCodeStringLength, u'-');
  for (std::size_t digit = 0; digit < 10; ++digit) {
    longest.DigitCodes[digit] = std::u16string(kMaxCodeStringLength - 1, u'a') + static_cast<char16_t>(u'0' + digit);
  }
  ASSERT_EQ(CheckCodeTable(longest), "");
  ASSERT_EQ(CheckCodeTable(eight), "");
  const std::string empty_record(2, '\0');
  for (const MessageRecord& key : {BuiltInKey(), MultiCharacterKey(), eight, longest, other_masks}) {
    SCOPED_TRACE(std::string(key.MinusCode.begin(), key.MinusCode.end()) + " " + std::to_string(key.SecondMask));
    const std::u16string name = all.substr(0x3000, 0x200), password = all.substr(0xFF00);
    const std::string expected = PlainWriter(key, all) + empty_record + PlainWriter(key, name) + empty_record +
                                 PlainWriter(key, u"-2147483648") + empty_record + PlainWriter(key, u"2147483647") +
                                 empty_record + PlainWriter(key, password);
    const std::string written = WrittenBytes(key, all, name, INT32_MIN, INT32_MAX, password);
    ASSERT_EQ(written.size(), expected.size());
    for (std::size_t at = 0; at < expected.size(); ++at) {
      ASSERT_EQ(written[at], expected[at]) << "first difference at byte " << at;
    }
  }
}

// The writer keeps each character's record in a slot of 16, 32 or 64 bytes,
// the last byte holding the length: keys whose longest record just fits a
// slot, and just does not.
TEST(WrittenBytesTest, KeysWhoseLongestRecordIsAtTheEdgeOfASlot) {
  std::u16string all(0x10000, u'\0');
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) all[unit] = static_cast<char16_t>(unit);
  // The longest payloads are those of negative five-digit numbers: the minus
  // code and five digit codes.
  for (const auto& [minus, digit, longest] : {std::tuple{1, 2, 15}, std::tuple{2, 2, 16}, std::tuple{2, 5, 31},
                                              std::tuple{3, 5, 32}, std::tuple{4, 11, 63}, std::tuple{5, 11, 64}}) {
    SCOPED_TRACE("records of up to " + std::to_string(longest) + " bytes");
    MessageRecord key = BuiltInKey();
    key.MinusCode = std::u16string(minus, u'-');
    for (std::size_t d = 0; d < 10; ++d) {
      key.DigitCodes[d] = std::u16string(digit - 1, u'a') + static_cast<char16_t>(u'0' + d);
    }
    ASSERT_EQ(CheckCodeTable(key), "");
    ASSERT_EQ(cipher::RecordImages(key).longest(), static_cast<std::size_t>(longest));
    const std::string written = WrittenBytes(key, all, u"", 3, 2, u"");
    EXPECT_TRUE(written == PlainWriter(key, all) + std::string(2, '\0') + std::string(2, '\0') +
                               PlainWriter(key, u"3") + std::string(2, '\0') + PlainWriter(key, u"2") +
                               std::string(2, '\0'));
  }
}

}  // namespace
}  // namespace tegami
