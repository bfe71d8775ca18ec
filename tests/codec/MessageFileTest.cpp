/*
 * Checks the message file format in both directions: messages are encoded to a file and decoded
 * again, and files assembled by hand are given to the decoder alone. A file is a run of sections
 * in the order text, name, display mode, delete mode and password, and an empty record ends a
 * section. Write() and ReaderRecord() add a message or a path to a copy of a key record, and
 * ExpectMessage() compares the message fields after decoding. The decoder appends to what the
 * record already holds, so a reader record must start without a message unless the test is about
 * the joining.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "codec/CipherDecode.h"
#include "codec/CodecTestSupport.h"
#include "system/CodePage932.h"
#include "system/FileError.h"
#include "system/NativePath.h"
#include "support/TempDirectory.h"

namespace tegami {
namespace {

using namespace std::string_literals;
using testing::BuiltInKey;
using testing::EmptyRecord;
using testing::ExampleFileBytes;
using testing::Hex;
using testing::MultiCharacterKey;
using testing::Payload;
using testing::ReadFileBytes;
using testing::StringRecord;
using testing::TempDirectory;
using testing::WriteFileBytes;

// The defaults let a case give just the leading fields: {u"a", u"b", 4} means delete mode 0 and no
// password. They are also what a reader record holds in fields the decoder does not reach.
struct Message {
  Message(std::u16string text = {}, std::u16string name = {}, std::int32_t display_mode = 0,
          std::int32_t delete_mode = 0, std::u16string password = {})
      : text(std::move(text)), name(std::move(name)), display_mode(display_mode), delete_mode(delete_mode),
        password(std::move(password)) {}
  std::u16string text, name;
  std::int32_t display_mode, delete_mode;
  std::u16string password;
};

// Key and message travel in one record, and the target path goes in as SavePath. Working on a copy
// leaves the caller's key free of message fields.
void Write(const std::filesystem::path& path, const Message& message, const MessageRecord& key = BuiltInKey()) {
  MessageRecord record = key;
  record.SavePath = PathText(path);
  record.SourceText = message.text;
  record.SenderName = message.name;
  record.DisplayMode = message.display_mode;
  record.DeleteMode = message.delete_mode;
  record.PassWordValue = message.password;
  EncodeMessageFile(record);
}

// A reset record of the key, with OpenPath set, as the viewer hands it over.
MessageRecord ReaderRecord(const std::filesystem::path& path, const MessageRecord& key = BuiltInKey()) {
  MessageRecord record = key;
  record.OpenPath = PathText(path);
  return record;
}

void ExpectMessage(const MessageRecord& record, const Message& expected) {
  EXPECT_EQ(record.DecodedText, expected.text);
  EXPECT_EQ(record.SenderName, expected.name);
  EXPECT_EQ(record.DisplayMode, expected.display_mode);
  EXPECT_EQ(record.DeleteMode, expected.delete_mode);
  EXPECT_EQ(record.PassWordValue, expected.password);
}

// The two examples of the format, byte for byte, written and read back.
TEST(MessageFileTest, ExampleFilesByteForByte) {
  // In the second case the first two 00 00 end the empty text and the empty name. Then 08 00 is
  // the tag of a string record, 05 00 its length with the low byte first, and 32 39 39 30 39 the
  // payload "29909", which is display mode 3. The delete mode 2 follows in the same way as
  // "29900".
  struct Case {
    Message message;
    std::string bytes;
  } cases[] = {
      {{u"A\u3042", u"", 3, 2, u""}, ExampleFileBytes()},  // 24 bytes of records, payloads of 5 + 7 + 5 + 5
      {{u"", u"", 3, 2, u""},
       Hex("00 00  00 00  08 00 05 00 32 39 39 30 39  00 00  08 00 05 00 32 39 39 30 30  00 00")},
  };
  for (const auto& c : cases) {
    TempDirectory folder;
    Write(folder / "m.dtrs", c.message);
    EXPECT_EQ(ReadFileBytes(folder / "m.dtrs"), c.bytes);
    MessageRecord record = ReaderRecord(folder / "m.dtrs");
    DecodeMessageFile(record);
    ExpectMessage(record, c.message);
  }
}

TEST(MessageFileTest, MessagesComeBackWhole) {
  // The s suffix on the first text matters: it keeps the length of the literal, so the text goes
  // on past its embedded null character. Without it the string would end there and the test would
  // no longer cover nulls.
  const Message messages[] = {
      {u"拝啓\r\n\0お元気ですか？ Tegami 1.0 ｶﾀｶﾅ ①"s, u"山田 太郎", 1, 1, u"pass\u5BC6"},
      {u"", u"", 2, 2, u""},
      {u"x", u"", 3, 2, u"a"},                        // the password is the file's last record
      {u"", u"名無し", 0, 0, u""},
      {u"", u"", -5, 2147483647, u""},                 // only the delete mode is read back: see below
  };
  for (const MessageRecord& key : {BuiltInKey(), MultiCharacterKey()}) {
    for (const auto& message : messages) {
      TempDirectory folder;
      Write(folder / "m.dtrs", message, key);
      MessageRecord record = ReaderRecord(folder / "m.dtrs", key);
      if (message.display_mode < 0) {
        // A negative mode's "-" is joined to the 0 of the reset record, "0-",
        // which is no integer: the reader stops there.
        EXPECT_THROW(DecodeMessageFile(record), MessageFileError);
        continue;
      }
      DecodeMessageFile(record);
      ExpectMessage(record, message);
    }
  }
}

// The code page's own table gives what each character must read back as;
// CodePage932TableTest pins that table from outside.
TEST(MessageFileTest, EveryCharacterOfCodePage932ComesBackAndTheOthersAsQuestionMarksOrLookAlikes) {
  std::u16string all(0x10000, u'\0');
  std::u16string expected(0x10000, u'\0');
  // The counter is wider than char16_t on purpose: a char16_t cannot exceed 0xFFFF, so the loop
  // would never end. Unpaired surrogates and the null character are among the units tried.
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    all[unit] = static_cast<char16_t>(unit);
    const auto code = CodePage932Code(static_cast<char16_t>(unit));
    // Going to the code and back gives the look-alike where there is one: U+301C has a code that
    // reads back as U+FF5E. U+00E9 has no code and becomes a question mark. Units that
    // CanEncodeInCodePage932 accepts must come back as themselves.
    expected[unit] = code ? *CodePage932Character(*code) : u'?';
    if (CanEncodeInCodePage932(static_cast<char16_t>(unit))) {
      ASSERT_EQ(expected[unit], all[unit]);
    }
  }
  TempDirectory folder;
  Write(folder / "m.dtrs", {all, u"", 3, 2, u""});
  MessageRecord record = ReaderRecord(folder / "m.dtrs");
  DecodeMessageFile(record);
  EXPECT_EQ(record.DecodedText.size(), expected.size());
  // Comparing inside EXPECT_TRUE keeps a failure from printing both strings of 65536 units.
  EXPECT_TRUE(record.DecodedText == expected);
  EXPECT_EQ(record.DecodedText[0x301C], u'\uFF5E');
  EXPECT_EQ(record.DecodedText[0x00E9], u'?');
}

// Modes are joined as digits, not added or replaced: 3 followed by the file's "1" reads as 31, and
// 0 followed by "2" as 02, which is 2. This is also why a mode comes back unchanged into a record
// that holds 0.
TEST(MessageFileTest, ReadingIntoARecordThatHoldsAMessageAppendsToIt) {
  TempDirectory folder;
  Write(folder / "m.dtrs", {u"new", u"B", 1, 2, u"q"});
  MessageRecord record = ReaderRecord(folder / "m.dtrs");
  record.DecodedText = u"old ";
  record.SenderName = u"A";
  record.DisplayMode = 3;
  record.DeleteMode = 0;
  DecodeMessageFile(record);
  ExpectMessage(record, {u"old new", u"AB", 31, 2, u"q"});
}

// Files put together record by record, to show how the reader walks them.
TEST(MessageFileTest, HandMadeFiles) {
  const MessageRecord key = BuiltInKey();
  auto record_of = [&](char16_t c) { return StringRecord(Payload(c, key)); };
  const std::string a = Payload(u'A', key);       // "29926"
  const std::string kana = Payload(u'\u3042', key);  // "Q492231"
  // Under the key of longer code strings the 3 is "K9" "FGH" "E" "BD" (7432).
  const MessageRecord long_key = MultiCharacterKey();
  const std::string three = Payload(u'3', long_key);
  // The cases below cut this string by hand after its "K", so it is pinned here first. When the
  // name ends in a spare "K", the "9FGHEBD" of the display section completes it to a 3. When the
  // text ends in one, the same "9FGHEBD" in the name section finds no "K" before it and is junk.
  ASSERT_EQ(three, "K9FGHEBD");
  // An empty file and a lone byte give an empty message without an error, and so does a file that
  // stops between records for the fields it did not reach. A section ended early by an empty
  // string or by junk hands the next record to the next section: after "a" the "b" becomes the
  // name and the "4" the display mode.
  struct Case {
    const char* what;
    std::string bytes;
    Message expected;
    const MessageRecord& key;
  } cases[] = {
      {"empty file", "", {}, key},
      {"one byte", "\x08", {}, key},
      {"seven bytes", StringRecord("7") + EmptyRecord(), {u"\uFFFD"}, key},
      {"a code string split across two records",
       StringRecord(a + kana.substr(0, 1)) + StringRecord(kana.substr(1)) + EmptyRecord(), {u"A\u3042"}, key},
      {"the same split code strings again: a payload ending mid-code is not taken for a whole one",
       StringRecord(a + kana.substr(0, 1)) + StringRecord(kana.substr(1)) + StringRecord(a + kana.substr(0, 1)) +
           StringRecord(kana.substr(1)) + record_of(u'A') + EmptyRecord(),
       {u"A\u3042A\u3042A"}, key},
      {"the name, display and delete sections share one match buffer",
       EmptyRecord() + StringRecord(Payload(u'n', long_key) + "K") + EmptyRecord() + StringRecord("9FGHEBD") +
           EmptyRecord() + StringRecord(Payload(u'2', long_key)),
       {u"", u"n", 3, 2}, long_key},
      {"the text keeps its match buffer to itself",  // "9FGHEBD" alone is junk, which ends the name
       StringRecord(Payload(u'A', long_key) + "K") + EmptyRecord() + StringRecord("9FGHEBD") + EmptyRecord(),
       {u"A"}, long_key},
      {"a string record of length 0 ends its section",
       record_of(u'a') + StringRecord("") + record_of(u'b') + EmptyRecord() + record_of(u'4') + EmptyRecord(),
       {u"a", u"b", 4}, key},
      {"a payload of junk ends its section",
       record_of(u'a') + StringRecord("Z") + record_of(u'b') + EmptyRecord() + record_of(u'4'), {u"a", u"b", 4},
       key},
      {"a file cut between two records", record_of(u'a') + EmptyRecord() + record_of(u'b'), {u"a", u"b"}, key},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory folder;
    WriteFileBytes(folder / "m.dtrs", c.bytes);
    MessageRecord record = ReaderRecord(folder / "m.dtrs", c.key);
    ASSERT_NO_THROW(DecodeMessageFile(record));
    ExpectMessage(record, c.expected);
  }
}

// Damage in tags, lengths or payload sizes is kStructure; payloads that are whole but decode to no
// valid value are kUndecodable, which a wrong key can cause as well. The error text differs
// accordingly.
TEST(MessageFileTest, DamagedFilesFailAndKeepWhatWasDecodedBefore) {
  const MessageRecord key = BuiltInKey();
  auto record_of = [&](char16_t c) { return StringRecord(Payload(c, key)); };
  const std::string text_ab = record_of(u'a') + record_of(u'b');
  constexpr auto kStructure = MessageDamage::kStructure;
  constexpr auto kUndecodable = MessageDamage::kUndecodable;
  struct Case {
    const char* what;
    std::string bytes;
    Message kept;
    // Records are counted from 1 and empty ones count too: two text records, an empty one and a
    // name record put the cut tag at 5. In the last case two empty records come before ten nines.
    // Nine of them still fit in 32 bits and are kept as 999999999; the tenth, record 12, does not.
    std::uint64_t record;
    MessageDamage damage;
    const char* reason;  // the whole reason: it quotes nothing decoded
  } cases[] = {
      {"unknown tag", text_ab + "\x05\x00"s + EmptyRecord(), {u"ab"}, 3, kStructure, "不明な種類 5"},
      {"tag cut off", text_ab + EmptyRecord() + record_of(u'n') + "\x00"s, {u"ab", u"n"}, 5, kStructure,
       "ファイルの終わりで途切れています"},
      {"length cut off", text_ab + "\x08\x00\x05"s, {u"ab"}, 3, kStructure, "ファイルの終わりで途切れています"},
      {"payload cut off", text_ab + "\x08\x00\x05\x00\x32\x39"s, {u"ab"}, 3, kStructure,
       "ファイルの終わりで途切れています"},
      {"a number text that is no number", text_ab + StringRecord("Q4Q4"), {u"ab"}, 3, kUndecodable,
       "数字列が整数ではありません"},
      {"a number text beyond 32 bits", text_ab + StringRecord("2222222222222"), {u"ab"}, 3, kUndecodable,
       "数字列が範囲外です"},
      {"a code beyond 65535", text_ab + StringRecord("2222222"), {u"ab"}, 3, kUndecodable, "文字コードが範囲外です"},
      // The text's remaining records reach the display mode: a letter is no digit.
      {"a text that runs into the display mode",
       record_of(u'a') + StringRecord("") + record_of(u'b') + EmptyRecord() + record_of(u'c') + EmptyRecord(),
       {u"a", u"b"}, 5, kUndecodable, "表示方法の値が整数ではありません"},
      {"a character that is no digit in the delete mode",
       EmptyRecord() + EmptyRecord() + record_of(u'3') + EmptyRecord() + record_of(u'\u3042'), {u"", u"", 3}, 5,
       kUndecodable, "消去方法の値に数字ではない文字が続きます"},
      {"a display mode beyond 32 bits",
       EmptyRecord() + EmptyRecord() + record_of(u'9') + record_of(u'9') + record_of(u'9') + record_of(u'9') +
           record_of(u'9') + record_of(u'9') + record_of(u'9') + record_of(u'9') + record_of(u'9') +
           record_of(u'9'),
       {u"", u"", 999999999}, 12, kUndecodable, "表示方法の値が範囲外です"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory folder;
    WriteFileBytes(folder / "m.dtrs", c.bytes);
    MessageRecord record = ReaderRecord(folder / "m.dtrs");
    // Counted before decoding and again after the catch, so a handle that stays open when the
    // decoder throws is noticed.
    const int open_files = testing::OpenFileCount();
    try {
      DecodeMessageFile(record);
      ADD_FAILURE() << "no MessageFileError";
    } catch (const MessageFileError& error) {
      // The whole text is compared, not a part of it, so a message that quoted decoded content
      // would fail here.
      const std::string expected =
          "「" + (folder / "m.dtrs").string() + "」" +
          (c.damage == kStructure ? "は壊れています" : "は別の鍵で書かれたか、壊れています") + "（記録 " +
          std::to_string(c.record) + ": " + c.reason + "）";
      EXPECT_EQ(std::string(error.what()), expected);
      EXPECT_EQ(error.record(), c.record);
      EXPECT_EQ(error.damage(), c.damage);
      EXPECT_EQ(error.path(), folder / "m.dtrs");
    }
    EXPECT_EQ(testing::OpenFileCount(), open_files) << "the file was left open";
    ExpectMessage(record, c.kept);
  }
}

TEST(MessageFileTest, FilesThatCannotBeOpenedAreFileErrors) {
  TempDirectory folder;
  struct Case {
    std::filesystem::path path;
    std::string reason;
  };
  // A vector, because the FIFO case joins only where one can be made. Opening a FIFO for reading
  // normally blocks until a writer comes, so a decoder that did so would hang this test.
  std::vector<Case> cases = {
      {folder / "missing.dtrs", "「" + (folder / "missing.dtrs").string() + "」を開けません（ファイルまたはフォルダーが見つかりません）"},
      {folder.path(), "フォルダーです"},
  };
  // And no waiting for a writer. Windows has no FIFOs in its file system.
  if (testing::MakeFifo(folder / "fifo")) cases.push_back({folder / "fifo", "通常のファイルではありません"});
  for (const auto& c : cases) {
    MessageRecord record = ReaderRecord(c.path);
    try {
      DecodeMessageFile(record);
      ADD_FAILURE() << c.path << ": no FileError";
    } catch (const FileError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
  }
}

TEST(MessageFileTest, AFileWrittenWithOneKeyDoesNotReadWithAnother) {
  TempDirectory folder;
  const Message message{u"秘密の手紙です。Secret letter.", u"差出人", 2, 1, u"pw"};
  Write(folder / "m.dtrs", message, MultiCharacterKey());
  for (const MessageRecord& other : {BuiltInKey(), [] {
         MessageRecord key = MultiCharacterKey();
         // This key keeps the code strings of the right one and differs in two bits of one mask,
         // so it is a much nearer miss than the built-in key.
         key.FirstMask ^= 0x0101;
         return key;
       }()}) {
    MessageRecord record = ReaderRecord(folder / "m.dtrs", other);
    try {
      DecodeMessageFile(record);
      // A wrong key need not be detected, since its code strings may happen to match. The test
      // asks only that the original text does not come out.
      EXPECT_NE(record.DecodedText, message.text);
    } catch (const MessageFileError&) {
      // Failing cleanly is as good as reading something else.
    }
  }
}

}  // namespace
}  // namespace tegami
