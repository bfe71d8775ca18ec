#pragma once

// The message record, the character cipher and the message file (.dtrs).
//
// A window owns one MessageRecord, fills its code table (LoadCodeTable, or
// LoadProgramCodeTable of codec/KeyFile.h for the installation's key) and
// passes it by reference to EncodeMessageFile or DecodeMessageFile. The
// functions here keep no state of their own.

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "system/FileIdentity.h"

namespace tegami {

// One message between a window and the codec. MinusCode, DigitCodes and the
// two masks are the key of the cipher: a file can be read only with the key it
// was written with.
struct MessageRecord {
  std::u16string SavePath;     // full path of the message file to write
  std::u16string OpenPath;     // full path of the message file to read
  std::u16string SourceText;   // the message text to be written
  std::u16string DecodedText;  // the message text read back (the reader appends)
  std::u16string MinusCode;    // code string of the minus sign
  std::u16string SenderName;   // input of the writer; the reader appends
  std::int32_t DisplayMode = 0;  // 1 typewriter, 2 staff roll, 3 plain
  std::int32_t DeleteMode = 0;   // 1 erase the file once read, 2 keep it
  std::u16string PassWordValue;  // empty: no password
  std::array<std::u16string, 10> DigitCodes;  // code string of each digit 0-9
  std::uint16_t FirstMask = 0, SecondMask = 0;  // both below 0x8000
};

// What is wrong with a message file that cannot be read as one.
enum class MessageDamage {
  // Its records themselves: an unknown record tag, a record cut off by the
  // end of the file. The same whatever the key.
  kStructure,
  // Its records do not decode under the key in use into what the writer
  // stores (see CipherError, CheckWrittenWithThisKey): the mark of a file
  // written with another key, or of damage to the payloads.
  kUndecodable,
};

// A message file that cannot be read as one. The message is Japanese and names
// the file, the record (counted from 1; none for a fault of the whole file)
// and the kind of damage, never a decoded value, code string or character:
// 「/home/a/m.dtrs」は壊れています（記録 12: 不明な種類 5）,
// 「/home/a/m.dtrs」は別の鍵で書かれたか、壊れています（記録 3: 数字列が範囲外です）.
class MessageFileError : public std::runtime_error {
 public:
  MessageFileError(const std::filesystem::path& path, std::uint64_t record, const std::string& reason,
                   MessageDamage damage = MessageDamage::kStructure);

  const std::filesystem::path& path() const noexcept { return path_; }
  // The record at fault, counted from 1; 0 for a fault of the whole file.
  std::uint64_t record() const noexcept { return record_; }
  MessageDamage damage() const noexcept { return damage_; }

 private:
  std::filesystem::path path_;
  std::uint64_t record_;
  MessageDamage damage_;
};

// A number text that DecodeCharacter cannot turn into a character (not an
// integer, or out of range), or a character that cannot stand in an integer
// field. The message is the Japanese kind of fault alone, quoting nothing of
// the file; the reader wraps it into a MessageFileError (kUndecodable) naming
// the file and the record.
class CipherError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Fills MinusCode, DigitCodes, FirstMask and SecondMask with the built-in key
// (codec/CodeTable.h). Touches no other field.
void LoadCodeTable(MessageRecord& record);

// Writes the message file of `record` at SavePath: the records of SourceText,
// SenderName, the decimal texts of DisplayMode and DeleteMode, and
// PassWordValue. The file is made in pieces of a fixed size, written to a
// temporary file one after another, and then replaces whatever was at SavePath
// in one step (system/FileReplace.h), so a failed save leaves the earlier
// file untouched and no temporary file behind. Changes nothing in the record.
// Throws FileError when the file cannot be written, std::invalid_argument when
// the record's key breaks the cipher's conditions (CheckCodeTable).
void EncodeMessageFile(MessageRecord& record);
// The same, writing the file at `file`, the system's own path of the file
// whose text SavePath holds (a name that is no valid text is still the
// user's file); SavePath is not read.
void EncodeMessageFile(MessageRecord& record, const std::filesystem::path& file);

// Reads the message file at OpenPath into the record, whose DecodedText,
// SenderName and PassWordValue should be empty and whose DisplayMode and
// DeleteMode should be 0: the reader appends to the texts and builds the two
// integers digit by digit on their current values. The file is left unchanged
// and is always closed again. Time and memory are linear in the file's size
// whatever its contents.
// Only a regular file is read, and it is opened without waiting (a FIFO or a
// device is refused). Returns the identity of the file that was read, so that
// a caller can act later on that very file (system/FileErase.h).
// A caller that shows the message checks it with CheckWrittenWithThisKey.
// Throws FileError when the file cannot be opened or read, MessageFileError
// when it is damaged (the fields keep what was decoded before the damage),
// std::invalid_argument when the record's key breaks the cipher's conditions.
FileIdentity DecodeMessageFile(MessageRecord& record);
// The same, reading the file at `file`, the system's own path of the file
// whose text OpenPath holds for showing; OpenPath is not read.
FileIdentity DecodeMessageFile(MessageRecord& record, const std::filesystem::path& file);

// Throws MessageFileError (MessageDamage::kUndecodable, record 0) when the
// record, as DecodeMessageFile left it after a reset (empty texts, both
// integers 0), cannot be a message that was written with the key in use:
// - nothing was decoded at all: every text empty, both integers 0. Every file
//   that EncodeMessageFile writes holds the digits of both modes, so only a
//   record of modes 0 and 0 and no texts could come back so (the windows
//   write modes 1 to 3 and 1 to 2); a file written with another key mostly
//   reads so, its first payloads completing no code string of this key;
// - a text holds U+FFFD, the character of a code that is no code page 932
//   character: the writer stores only the codes of characters ("?" for one
//   that code page 932 cannot carry).
// A letter that is merely empty (no text, no name, no password) passes.
void CheckWrittenWithThisKey(const MessageRecord& record);

// The code string of one UTF-16 character under the record's key: its code
// page 932 code ("?" for a character that code page 932 cannot carry, see
// system/CodePage932.h) XOR both masks, written in decimal, each symbol
// replaced by its code string. Never empty. Throws std::invalid_argument only
// for a key that fails CheckCodeTable.
std::u16string EncodeCharacter(char16_t character, const MessageRecord& key);

// The character of a non-empty number text (symbols "-" and 0-9) under the
// record's masks: the text read as a signed 32-bit decimal integer, XOR both
// masks, read as a code page 932 code. A code that is no code page 932
// character gives U+FFFD (REPLACEMENT CHARACTER).
// Throws CipherError when the text is not an optional "-" followed by digits,
// lies outside the signed 32-bit range, or unmasks to a code outside -32768 to
// 65535.
char16_t DecodeCharacter(std::u16string_view number_text, const MessageRecord& key);

// The text that DecodeMessageFile gives back from a file written from `text`,
// under any key: the writer takes each UTF-16 unit by its code page 932 code
// ("?" for a unit without one), the reader turns each code back into its
// character, and the masks cancel out on the way.
std::u16string AsDecoded(std::u16string_view text);

// The longest code string a key may hold, so that the code of one character
// (at most six symbols) fits a record whatever the key.
inline constexpr std::size_t kMaxCodeStringLength = 64;

// Checks the record's key against the cipher's conditions: both masks below
// 0x8000; each of the eleven code strings non-empty, at most
// kMaxCodeStringLength long and made of printable ASCII (0x20-0x7E); all
// eleven different; none a proper prefix of another. Returns the empty string
// when the key is sound, otherwise a Japanese description of the first fault.
std::string CheckCodeTable(const MessageRecord& key);

}  // namespace tegami
