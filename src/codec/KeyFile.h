#pragma once

// The key of this installation: the optional key file "鍵" in the program's
// folder, or the built-in key when there is none.

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "codec/CipherDecode.h"

namespace tegami {

// A key file that cannot be read or does not hold a sound key. The message is
// Japanese and names the file, the line (when there is one) and the problem:
// 「/opt/tegami/鍵」の 4 行目: 「FirstMask」の値 0x8000 が大きすぎます（0x7FFF まで）.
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

// The key file's place: ProgramDirectory() / "鍵".
std::filesystem::path KeyFilePath();

// Fills the record's MinusCode, DigitCodes, FirstMask and SecondMask with the
// key this installation uses: the key file at KeyFilePath() when it exists,
// otherwise the built-in key exactly as LoadCodeTable gives it. Call it at each
// load where the code table is filled.
// Throws KeyFileError when the key file exists but cannot be read or is not a
// sound key. The record's key is then cleared (empty code strings), so that a
// record whose failure was ignored can neither write nor read a file.
void LoadProgramCodeTable(MessageRecord& record);

// Reads and checks the key file at `path` into the record's key fields (the
// same as LoadProgramCodeTable, for any path; a missing file is an error here).
void LoadKeyFile(const std::filesystem::path& path, MessageRecord& record);

}  // namespace tegami
