// The reader against a plain reading of the format: the match buffer as a
// text compared with each code string, the number text as a text read with
// from_chars. The reader takes short ways (a state machine, a cache of
// payloads, records decoded in place); on files of payloads that repeat in
// every state of the match buffer, whole and split across records, it must
// give what the plain reading gives, failures included.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "codec/CipherDecode.h"
#include "codec/CodecTestSupport.h"
#include "codec/PlainReading.h"
#include "system/CodePage932.h"
#include "system/NativePath.h"
#include "support/TempDirectory.h"

namespace tegami {
namespace {

using testing::BuiltInKey;
using testing::EmptyRecord;
using testing::LongestCodesKey;
using testing::MultiCharacterKey;
using testing::Payload;
using testing::PlainReading;
using testing::Reading;
using testing::StringRecord;
using testing::TempDirectory;

Reading ReaderReading(const std::string& file, const MessageRecord& key) {
  TempDirectory folder;
  testing::WriteFileBytes(folder / "m.dtrs", file);
  MessageRecord record = key;
  record.OpenPath = PathText(folder / "m.dtrs");
  Reading reading;
  try {
    DecodeMessageFile(record);
  } catch (const MessageFileError& error) {
    reading.damaged_record = error.record();
  }
  reading.text = record.DecodedText;
  reading.name = record.SenderName;
  reading.password = record.PassWordValue;
  reading.display_mode = record.DisplayMode;
  reading.delete_mode = record.DeleteMode;
  return reading;
}

void ExpectSameReading(const std::string& file, const MessageRecord& key) {
  const Reading plain = PlainReading(file, key), reader = ReaderReading(file, key);
  EXPECT_TRUE(reader.text == plain.text) << "text of " << reader.text.size() << " against " << plain.text.size();
  EXPECT_TRUE(reader.name == plain.name);
  EXPECT_TRUE(reader.password == plain.password);
  EXPECT_EQ(reader.display_mode, plain.display_mode);
  EXPECT_EQ(reader.delete_mode, plain.delete_mode);
  EXPECT_EQ(reader.damaged_record, plain.damaged_record);
}

// Files of records drawn from a few payloads: whole code strings, their
// beginnings and ends (a code string split across two records), a whole one
// followed by the beginning of the next, digits, junk, empty records.
std::string RandomFile(std::mt19937& random, const MessageRecord& key, std::size_t records, int empty_per_mille) {
  const std::u16string characters = u"Aあ漢\r\n 1230-ｶ\u00E9";
  std::vector<std::string> whole;
  for (const char16_t c : characters) whole.push_back(Payload(c, key));
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::string file;
  for (std::size_t i = 0; i < records; ++i) {
    const std::string& code = whole[pick(whole.size())];
    const std::size_t split = 1 + pick(code.size() - 1);
    const int kind = static_cast<int>(pick(1000));
    if (kind < empty_per_mille) {
      file += EmptyRecord();
    } else if (kind < 600) {
      file += StringRecord(code);
    } else if (kind < 720) {
      file += StringRecord(code.substr(0, split));
    } else if (kind < 840) {
      file += StringRecord(code.substr(split));
    } else if (kind < 940) {
      file += StringRecord(whole[pick(whole.size())] + code.substr(0, split));
    } else if (kind < 980) {
      file += StringRecord(std::string(1, "0123456789"[pick(10)]));
    } else if (kind < 990) {
      file += StringRecord("Z");
    } else {
      file += StringRecord("");
    }
  }
  return file;
}

TEST(ReaderAgreementTest, RandomFilesOfRepeatedAndSplitPayloads) {
  std::mt19937 random(20261220);
  for (const MessageRecord& key : {BuiltInKey(), MultiCharacterKey(), LongestCodesKey()}) {
    for (int file = 0; file < 300; ++file) {
      SCOPED_TRACE("file " + std::to_string(file));
      ExpectSameReading(RandomFile(random, key, 1 + random() % 120, 40), key);
      if (HasFailure()) return;
    }
  }
}

// The length of the code string that a character's code string begins with.
std::size_t FirstSymbolLength(const std::string& code, const MessageRecord& key) {
  for (const std::u16string& symbol : key.DigitCodes) {
    if (code.starts_with(std::string(symbol.begin(), symbol.end()))) return symbol.size();
  }
  return key.MinusCode.size();
}

// A regular message, long enough to cross the reader's buffer many times,
// with some code strings split across two records: the first record ends
// inside the code string of the next character's first symbol.
TEST(ReaderAgreementTest, ALongMessageWithSplitCodeStrings) {
  std::mt19937 random(14);
  for (const MessageRecord& key : {BuiltInKey(), MultiCharacterKey(), LongestCodesKey()}) {
    const std::u16string characters = u"Aあ漢\r\n 1230-ｶ";
    std::string file;
    std::u16string expected;
    for (int i = 0; i < 100000; ++i) {
      const char16_t first = characters[random() % characters.size()];
      const char16_t second = characters[random() % characters.size()];
      const std::string code = Payload(second, key);
      const std::size_t first_symbol = FirstSymbolLength(code, key);
      if (first_symbol == 1 || random() % 3 != 0) {
        file += StringRecord(Payload(first, key));
        expected.push_back(first);
        continue;
      }
      const std::size_t split = 1 + random() % (first_symbol - 1);
      file += StringRecord(Payload(first, key) + code.substr(0, split)) + StringRecord(code.substr(split));
      expected += {first, second};
    }
    file += EmptyRecord();
    ExpectSameReading(file, key);
    EXPECT_TRUE(ReaderReading(file, key).text == expected);
  }
}

// The fault a cache of payloads invites: a payload that ends in the middle of
// a code string, remembered as the character it gave, would give it again
// where the next record continues the code string differently.
TEST(ReaderAgreementTest, APayloadIsRememberedOnlyWhenItLeavesTheMatchBufferEmpty) {
  const MessageRecord key = BuiltInKey();
  const std::string a = Payload(u'A', key), kana = Payload(u'\u3042', key), kanji = Payload(u'\u6F22', key);
  std::string file;
  for (int i = 0; i < 3; ++i) {
    file += StringRecord(a + kana.substr(0, 1)) + StringRecord(kana.substr(1));
    file += StringRecord(a) + StringRecord(a);
    file += StringRecord(a + kanji.substr(0, 1)) + StringRecord(kanji.substr(1));
  }
  file += EmptyRecord();
  ExpectSameReading(file, key);
  EXPECT_EQ(ReaderReading(file, key).text, u"Aあ" u"AA" u"A漢" u"Aあ" u"AA" u"A漢" u"Aあ" u"AA" u"A漢");

  // The same payload with a NUL after it leaves the match buffer beyond any
  // code string, so that the next record ends the text.
  using namespace std::string_literals;
  const std::string nul_after = StringRecord(a) + StringRecord(a + "\0"s) + StringRecord(a) + EmptyRecord();
  ExpectSameReading(nul_after, key);
  EXPECT_EQ(ReaderReading(nul_after, key).text, u"AA");
}

}  // namespace
}  // namespace tegami
