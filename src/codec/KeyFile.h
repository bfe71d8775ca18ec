#pragma once

// The key of this installation: the optional key file "鍵" in the program's
// folder or in the user's configuration folder (KeyFileInUse of
// system/SettingsDirectory.h says which), or the built-in key when there is
// none.
//
// The key file is UTF-8 text, one entry a line, "NAME = VALUE":
//
//   # A comment: a line whose first character other than a blank is "#".
//   FirstMask  = 0x3A6C      masks: 0x0000-0x7FFF, in hexadecimal (0x...) or decimal
//   SecondMask = 5527
//   MinusCode  = Q4          code strings: the text after "=", blanks around it removed
//   Digit0     = 7
//   ...                      Digit0 to Digit9
//
// All thirteen entries must be there, each once, in any order; blank lines
// are ignored, lines end in LF, CR LF or CR, a UTF-8 byte order mark is skipped.
// The code strings must meet the cipher's conditions (see CheckCodeTable):
// printable ASCII, all different, none the beginning of another.

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "codec/CipherDecode.h"

namespace tegami {

// A key file that cannot be read or does not hold a sound key. The message is
// Japanese and names the file, the line (when there is one) and the problem:
// 「/opt/tegami/鍵」の 4 行目: 「FirstMask」の値が大きすぎます（0x7FFF まで）. It never
// quotes a value of the key nor other text of the file, so that it may be shown
// on a screen that others see.
class KeyFileError : public std::runtime_error {
 public:
  KeyFileError(const std::string& message, std::filesystem::path path, std::size_t line)
      : std::runtime_error(message), path_(std::move(path)), line_(line) {}

  const std::filesystem::path& path() const noexcept { return path_; }
  // The line of the problem, counted from 1; 0 when the file could not be read.
  std::size_t line() const noexcept { return line_; }

 private:
  std::filesystem::path path_;
  std::size_t line_;
};

// The key file in use (KeyFileInUse()), or, when none stands in either
// folder, where one would be written (KeyFileToWrite()).
std::filesystem::path KeyFilePath();

// Where the key in use lives, for messages about it: 「使用中の鍵: 「PATH」」 for
// the key file KeyFileInUse(), or, with the built-in key, 「使用中の鍵: 組み込みの鍵
// （「PATH」はありません）」 naming KeyFileToWrite(). Never anything of the key.
std::string DescribeKeyInUse();

// Fills the record's MinusCode, DigitCodes, FirstMask and SecondMask with the
// key this installation uses: the key file KeyFileInUse() when there is one,
// otherwise the built-in key exactly as LoadCodeTable gives it. Call it at each
// load where the code table is filled.
// Throws KeyFileError when the key file exists but cannot be read (a symbolic
// link to a file that is gone included) or is not a sound key. The record's
// key is then cleared (empty code strings), so that a record whose failure was
// ignored can neither write nor read a file.
void LoadProgramCodeTable(MessageRecord& record);

// Reads and checks the key file at `path` into the record's key fields (the
// same as LoadProgramCodeTable, for any path; a missing file is an error here).
// Throws KeyFileError; the record is then unchanged.
void LoadKeyFile(const std::filesystem::path& path, MessageRecord& record);

// Checks the text of a key file and puts its key into the record's key fields;
// `path` only names the file in messages. Throws KeyFileError (the record is
// then unchanged).
void ParseKeyFile(std::string_view text, const std::filesystem::path& path, MessageRecord& record);

// The text of a key file holding the record's key, with comments that explain
// the format; ParseKeyFile reads it back to the same key.
std::string FormatKeyFile(const MessageRecord& key);

// The fingerprint of a key, for two people to compare over another channel:
// four groups of four hexadecimal digits ("3F2A-91C0-7B4E-D215"), the first
// 64 bits of the SHA-256 digest of the key's canonical content (the masks and
// the code strings, one entry a line in a fixed order). The same key gives the
// same fingerprint however its file is written (comments, order, line ends,
// decimal or hexadecimal masks); the fingerprint shows nothing of the key.
std::string KeyFingerprint(const MessageRecord& key);

// Whether two records hold the same key (masks and code strings).
bool SameKey(const MessageRecord& a, const MessageRecord& b);

// The largest key file that is read: a key file is a few hundred bytes.
inline constexpr std::size_t kMaxKeyFileSize = 64 * 1024;

}  // namespace tegami
