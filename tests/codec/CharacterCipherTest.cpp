/*
 * Checks the step from a character to the key's code strings and back. A character becomes its
 * signed 16-bit code page 932 code, the two masks are XORed in, and the decimal text of the result
 * is spelled with one code string per digit or minus sign; reading reverses this. The tests cover
 * the range of codes, fixed examples in each direction, damaged number texts, and keys that must
 * be refused. Each test makes its own key record, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "codec/CharacterCipher.h"
#include "codec/CipherDecode.h"
#include "codec/CodecTestSupport.h"

namespace tegami {
namespace {

using testing::BuiltInKey;
using testing::MultiCharacterKey;

TEST(CharacterCipherTest, TheBuiltInKeyHasTheShippedForm) {
  const MessageRecord key = BuiltInKey();
  EXPECT_EQ(CheckCodeTable(key), "");
  // With both masks below 0x8000, bit 15 of a code passes through the XOR unchanged, so a negative
  // code gives a negative number.
  EXPECT_LT(key.FirstMask, 0x8000);
  EXPECT_LT(key.SecondMask, 0x8000);
  ASSERT_EQ(key.MinusCode.size(), 2u);
  EXPECT_TRUE(std::isalpha(key.MinusCode[0])) << static_cast<char>(key.MinusCode[0]);
  EXPECT_TRUE(std::isdigit(key.MinusCode[1])) << static_cast<char>(key.MinusCode[1]);
  std::string digits;
  for (const auto& code : key.DigitCodes) {
    // Asserted, not merely expected, because code[0] is read next.
    ASSERT_EQ(code.size(), 1u);
    digits.push_back(static_cast<char>(code[0]));
  }
  std::sort(digits.begin(), digits.end());
  // Sorted, the ten codes must be exactly the ten digits: a permutation, with no two alike.
  EXPECT_EQ(digits, "0123456789");
}

// Every character code, through the writer's encoding, the reader's symbol
// matching and its unmasking, under the built-in key and a key of longer code
// strings.
TEST(CharacterCipherTest, EveryCharacterCodeComesBackThroughMatchingAndUnmasking) {
  for (const MessageRecord& key : {BuiltInKey(), MultiCharacterKey()}) {
    const cipher::CharacterEncoder encoder(key);
    const cipher::SymbolMatcher matcher(key);
    const auto mask = static_cast<std::int16_t>(key.FirstMask ^ key.SecondMask);
    std::string code_string;
    int faults = 0;
    // The counter is an int because a 16-bit one could not pass 32767 to end the loop. Five faults
    // stop it, so that one mistake does not print thousands of failures.
    for (int code = -32768; code <= 32767 && faults < 5; ++code) {
      code_string.clear();
      encoder.AppendCode(static_cast<std::int16_t>(code), code_string);
      cipher::NumberText number;
      const auto state = matcher.Feed(cipher::SymbolMatcher::kEmpty, code_string, number);
      const std::string number_text = matcher.Spell(cipher::SymbolMatcher::kEmpty, code_string);
      const std::string expected_text = std::to_string(static_cast<std::int16_t>(code ^ mask));
      // Negative codes (double-byte characters) stay negative through the masks.
      const bool begins_with_minus =
          code_string.starts_with(std::string(key.MinusCode.begin(), key.MinusCode.end()));
      // Ending in kEmpty means the last code string was completed with no characters left over. No
      // code string of a sound key begins another, so the minus code at the front can only stand
      // for a minus sign.
      if (state != cipher::SymbolMatcher::kEmpty || number_text != expected_text ||
          begins_with_minus != (code < 0) ||
          cipher::UnmaskNumber(number, key.FirstMask, key.SecondMask) != code) {
        ADD_FAILURE() << "code " << code << ": code string " << code_string << ", number text " << number_text
                      << " (expected " << expected_text << "), state " << state;
        ++faults;
      }
    }
  }
}

// For example, "A" is 65, and 65 ^ 12283 = 12218. The key spells 1 as "2", 2 as "9" and 8 as "6",
// which gives "29926".
TEST(CharacterCipherTest, CodeStringsOfTypicalCharacters) {
  const MessageRecord key = BuiltInKey();
  struct Case {
    char16_t character;
    std::u16string code_string;
  } cases[] = {
      {u'A', u"29926"},      // single-byte: digit codes only
      {u'\0', u"29960"},     // NUL, CR and LF are characters like any other
      {u'\r', u"29916"},
      {u'\n', u"29910"},
      {u'\u3042', u"Q492231"},  // あ, double-byte: begins with the minus code
      {u'\u6F22', u"Q490996"},  // 漢
      {u'?', u"29996"},
      {u'\u00E9', u"29996"},  // é is not in code page 932: written as "?"
      {char16_t{0xD83D}, u"29996"},  // nor is half a surrogate pair
  };
  for (const auto& c : cases) {
    // The unary plus promotes the character to an integer, so that the failure message shows its
    // number in hexadecimal.
    EXPECT_EQ(EncodeCharacter(c.character, key), c.code_string) << "U+" << std::hex << +c.character;
  }
}

// The last two entries lie just outside the 16-bit range: 77819 unmasks to 65536 and -45052 to
// -32769. -2147483648 still fits 32 bits, so it fails as a code and not as a number.
TEST(CharacterCipherTest, DecodeCharacterOfNumberTexts) {
  const MessageRecord key = BuiltInKey();  // FirstMask ^ SecondMask = 0x2FFB = 12283
  struct Case {
    std::u16string number_text;
    char16_t character;  // 0: CipherError expected
    const char* reason;
  } cases[] = {
      {u"12218", u'A', ""},
      {u"-21157", u'\u3042', ""},
      {u"12283", u'\0', ""},
      {u"012218", u'A', ""},  // leading zeros read as a number
      {std::u16string(70000, u'0') + u"12218", u'A', ""},
      {u"-0", u'\uFFFD', ""},  // 0 unmasks to 0x2FFB: no character
      {u"53252", u'\uFFFD', ""},  // 65535, the highest code: no character
      {u"-", 0, "数字列が整数ではありません"},
      {u"", 0, "数字列が整数ではありません"},
      {u"--5", 0, "数字列が整数ではありません"},
      {u"5-", 0, "数字列が整数ではありません"},
      {u"2147483648", 0, "数字列が範囲外です"},
      {u"-2147483649", 0, "数字列が範囲外です"},
      {u"-2147483648", 0, "文字コードが範囲外です"},
      {u"1x2", 0, "数字列が整数ではありません"},
      {u"77819", 0, "文字コードが範囲外です"},
      {u"-45052", 0, "文字コードが範囲外です"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.number_text.begin(), c.number_text.end()));
    // NUL is also a valid result, so a zero character alone does not mean an error; only a reason
    // beside it does.
    if (c.character != 0 || c.reason[0] == '\0') {
      EXPECT_EQ(DecodeCharacter(c.number_text, key), c.character);
      continue;
    }
    try {
      DecodeCharacter(c.number_text, key);
      ADD_FAILURE() << "no CipherError";
    } catch (const CipherError& error) {
      // The kind of fault only: no number, no code.
      EXPECT_EQ(std::string(error.what()), c.reason);
    }
  }
}

TEST(CharacterCipherTest, CodesThatAreNoCodePage932CharacterDecodeToTheReplacementCharacter) {
  const MessageRecord key = BuiltInKey();
  for (const int code : {0x80, 0xA0, 0x81, 0xFF, 0x4142, -1 /* 0xFFFF */, -32385 /* 0x817F */}) {
    // Masking the code here lets DecodeCharacter's own XOR restore it: -1 is passed as "-12284"
    // and unmasks to -1 again.
    const std::string text = std::to_string(code ^ (key.FirstMask ^ key.SecondMask));
    EXPECT_EQ(DecodeCharacter(std::u16string(text.begin(), text.end()), key), u'\uFFFD') << code;
  }
}

// Each case spoils one entry of a sound key. The limits are tested one step beyond: mask 0x8000
// where 0x7FFF is allowed, and 65 characters where 64 are.
TEST(CharacterCipherTest, CheckCodeTableNamesTheFirstFault) {
  struct Case {
    const char* what;
    void (*spoil)(MessageRecord&);
    const char* message;
  } cases[] = {
      {"sound", [](MessageRecord&) {}, ""},
      {"mask", [](MessageRecord& k) { k.SecondMask = 0x8000; }, "「SecondMask」の値が大きすぎます（0x7FFF まで）"},
      {"empty", [](MessageRecord& k) { k.DigitCodes[4].clear(); }, "「Digit4」が空です"},
      {"too long", [](MessageRecord& k) { k.MinusCode = std::u16string(65, u'x'); }, "「MinusCode」が長すぎます"},
      {"not ASCII", [](MessageRecord& k) { k.DigitCodes[0] = u"\u00E9"; }, "「Digit0」に使えない文字があります"},
      {"control", [](MessageRecord& k) { k.DigitCodes[0] = u"a\tb"; }, "「Digit0」に使えない文字があります"},
      {"duplicate", [](MessageRecord& k) { k.DigitCodes[9] = u"A"; }, "「Digit9」の符号は「Digit0」と同じです"},
      {"has a prefix", [](MessageRecord& k) { k.DigitCodes[8] = u"BCx"; },
       "「Digit8」の符号は「Digit1」の符号で始まります"},
      {"is a prefix", [](MessageRecord& k) { k.DigitCodes[8] = u"Ne"; },
       "「Digit8」の符号で「MinusCode」の符号が始まります"},
  };
  for (const auto& c : cases) {
    // A fresh key for each case, so that an earlier fault cannot be the one reported.
    MessageRecord key = MultiCharacterKey();
    c.spoil(key);
    const std::string message = CheckCodeTable(key);
    if (c.message[0] == '\0') {
      EXPECT_EQ(message, "") << c.what;
    } else {
      // Only the beginning is compared, so a message may go on after naming the fault.
      EXPECT_TRUE(message.starts_with(c.message)) << c.what << ": " << message;
    }
  }
}

TEST(CharacterCipherTest, AnUnsoundKeyIsRefusedRatherThanWritingAnUnreadableFile) {
  // A record into which no key was loaded: its code strings are empty.
  MessageRecord never_loaded;
  EXPECT_THROW(EncodeCharacter(u'A', never_loaded), std::invalid_argument);
  // Neither path can be opened, so the error about the key, expected below, shows that the key is
  // checked before the file is.
  never_loaded.SavePath = u"/nonexistent/m.dtrs";
  never_loaded.OpenPath = u"/nonexistent/m.dtrs";
  try {
    EncodeMessageFile(never_loaded);
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "暗号の鍵が読み込まれていません");
  }
  EXPECT_THROW(DecodeMessageFile(never_loaded), std::invalid_argument);
}

}  // namespace
}  // namespace tegami
