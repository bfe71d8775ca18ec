// A file that does not read as a letter of the key in use is told apart from
// a letter that is merely empty, and no file the writer makes is refused.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "codec/CipherDecode.h"
#include "codec/CodecTestSupport.h"
#include "keygen/KeyGenerator.h"
#include "system/NativePath.h"
#include "support/TempDirectory.h"

namespace tegami {
namespace {

using testing::BuiltInKey;
using testing::EmptyRecord;
using testing::MultiCharacterKey;
using testing::Payload;
using testing::StringRecord;
using testing::TempDirectory;

struct Letter {
  std::u16string text, name;
  std::int32_t display_mode = 3, delete_mode = 2;
  std::u16string password;
};

void WriteLetter(const std::filesystem::path& path, const Letter& letter, const MessageRecord& key) {
  MessageRecord record = key;
  record.SavePath = PathText(path);
  record.SourceText = letter.text;
  record.SenderName = letter.name;
  record.DisplayMode = letter.display_mode;
  record.DeleteMode = letter.delete_mode;
  record.PassWordValue = letter.password;
  EncodeMessageFile(record);
}

// How the viewer reads a file: the reader, then the check.
enum class Verdict { kRead, kUndecodable, kBroken };

Verdict ReadAsTheViewerDoes(const std::filesystem::path& path, const MessageRecord& key) {
  MessageRecord record = key;
  record.OpenPath = PathText(path);
  try {
    DecodeMessageFile(record);
    CheckWrittenWithThisKey(record);
    return Verdict::kRead;
  } catch (const MessageFileError& error) {
    return error.damage() == MessageDamage::kUndecodable ? Verdict::kUndecodable : Verdict::kBroken;
  }
}

MessageRecord RandomKey(KeyForm form, std::mt19937& random) {
  return MakeRandomKey(form, [&](std::span<unsigned char> bytes) {
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
  });
}

// The payload that spells `number_text` ("-" and digits) in the key's code strings.
std::string PayloadOfNumber(std::string_view number_text, const MessageRecord& key) {
  std::string payload;
  for (const char symbol : number_text) {
    const std::u16string& code = symbol == '-' ? key.MinusCode : key.DigitCodes[symbol - '0'];
    payload += std::string(code.begin(), code.end());
  }
  return payload;
}

// Every UTF-16 unit, NUL, lone surrogates and U+FFFD included.
std::u16string EveryUnit() {
  std::u16string text;
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) text.push_back(static_cast<char16_t>(unit));
  return text;
}

TEST(AnotherKeyTest, NoLetterTheWriterMakesIsRefused) {
  std::mt19937 random(2026);
  const MessageRecord keys[] = {BuiltInKey(), MultiCharacterKey(), RandomKey(KeyForm::kShipped, random),
                                RandomKey(KeyForm::kLongStrings, random)};
  std::vector<Letter> letters = {
      {},  // merely empty: no text, no name, no password
      {u"", u"", 1, 1, u""},
      {EveryUnit(), u"差出人", 2, 1, u"pw"},
      {u"", EveryUnit(), 3, 2, u""},
      {u"", u"", 3, 2, EveryUnit()},
      {u"\uFFFD", u"\uFFFD", 1, 2, u"\uFFFD"},
  };
  for (std::int32_t display = 1; display <= 3; ++display) {
    for (std::int32_t erase = 1; erase <= 2; ++erase) letters.push_back({u"本文", u"名前", display, erase, u""});
  }
  TempDirectory folder;
  for (const MessageRecord& key : keys) {
    for (std::size_t i = 0; i < letters.size(); ++i) {
      SCOPED_TRACE("letter " + std::to_string(i) + ", minus code " + ToUtf8(key.MinusCode));
      WriteLetter(folder / "m.dtrs", letters[i], key);
      EXPECT_EQ(ReadAsTheViewerDoes(folder / "m.dtrs", key), Verdict::kRead);
    }
  }
}

TEST(AnotherKeyTest, FilesThatHoldNothingALetterHoldsAreUndecodable) {
  const MessageRecord key = BuiltInKey();
  const std::string junk_code = StringRecord("Z");
  // 0x80 unmasked: a code that is no code page 932 character.
  const std::string no_character = PayloadOfNumber(std::to_string(0x80 ^ key.FirstMask ^ key.SecondMask), key);
  const struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"an empty file", "", "読める文字がありません"},
      {"empty records only", EmptyRecord() + EmptyRecord() + EmptyRecord() + EmptyRecord(), "読める文字がありません"},
      {"payloads that complete no code string", junk_code + junk_code + junk_code, "読める文字がありません"},
      {"a code that is no character", StringRecord(no_character) + EmptyRecord() + EmptyRecord() +
                                          StringRecord(Payload(u'3', key)) + EmptyRecord() +
                                          StringRecord(Payload(u'2', key)),
       "文字にならない符号があります"},
  };
  TempDirectory folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::WriteFileBytes(folder / "m.dtrs", c.bytes);
    MessageRecord record = key;
    record.OpenPath = PathText(folder / "m.dtrs");
    DecodeMessageFile(record);
    try {
      CheckWrittenWithThisKey(record);
      ADD_FAILURE() << "no MessageFileError";
    } catch (const MessageFileError& error) {
      EXPECT_EQ(error.damage(), MessageDamage::kUndecodable);
      EXPECT_EQ(error.record(), 0u);
      EXPECT_EQ(std::string(error.what()),
                "「" + (folder / "m.dtrs").string() + "」は別の鍵で書かれたか、壊れています（" + c.reason + "）");
    }
  }
}

// Letters read with a key other than their own: never a letter, and never
// the damage of a file's structure.
TEST(AnotherKeyTest, ALetterReadWithAnotherKeyIsUndecodable) {
  std::mt19937 random(19);
  const std::vector<Letter> letters = {
      {u"秘密の手紙です。", u"差出人", 2, 1, u"pw"},
      {u"Secret letter, 2026.", u"Alice", 1, 2, u""},
      {u"", u"", 3, 2, u""},
  };
  TempDirectory folder;
  int pairs = 0;
  for (int round = 0; round < 100; ++round) {
    const KeyForm writer_form = round % 2 == 0 ? KeyForm::kShipped : KeyForm::kLongStrings;
    const MessageRecord writer = round == 0 ? MultiCharacterKey() : RandomKey(writer_form, random);
    const MessageRecord reader = round < 50 ? BuiltInKey() : RandomKey(KeyForm::kShipped, random);
    for (std::size_t i = 0; i < letters.size(); ++i) {
      SCOPED_TRACE("round " + std::to_string(round) + ", letter " + std::to_string(i));
      WriteLetter(folder / "m.dtrs", letters[i], writer);
      EXPECT_EQ(ReadAsTheViewerDoes(folder / "m.dtrs", reader), Verdict::kUndecodable);
      ++pairs;
    }
  }
  EXPECT_EQ(pairs, 300);
}

// Crafted under a long key: what a reader would learn of the key from a
// message that quoted the number text or the code (most of the key, with the
// payload bytes) stays out of the message.
TEST(AnotherKeyTest, DamageMessagesQuoteNothingDecoded) {
  const MessageRecord key = MultiCharacterKey();
  const auto payload_of = [&](std::string_view number_text) { return PayloadOfNumber(number_text, key); };
  const std::string code_out_of_range = std::to_string(268947 ^ key.FirstMask ^ key.SecondMask);
  const struct Case {
    const char* what;
    std::string bytes;
    std::string hidden;  // what must not show
    const char* reason;
  } cases[] = {
      {"a number text beyond 32 bits", StringRecord(payload_of("2897628979")), "2897628979", "数字列が範囲外です"},
      {"a code beyond 65535", StringRecord(payload_of(code_out_of_range)), "268947", "文字コードが範囲外です"},
      {"a letter in the display mode",
       EmptyRecord() + EmptyRecord() + StringRecord(Payload(u'3', key)) + StringRecord(Payload(u'x', key)),
       "3x", "表示方法の値が整数ではありません"},
  };
  TempDirectory folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::WriteFileBytes(folder / "m.dtrs", c.bytes);
    MessageRecord record = key;
    record.OpenPath = PathText(folder / "m.dtrs");
    try {
      DecodeMessageFile(record);
      ADD_FAILURE() << "no MessageFileError";
    } catch (const MessageFileError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.find(c.hidden), std::string::npos) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      EXPECT_EQ(error.damage(), MessageDamage::kUndecodable);
    }
  }
}

}  // namespace
}  // namespace tegami
