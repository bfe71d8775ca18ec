#pragma once

// Inside the codec: the character cipher in the forms the message file's writer
// and reader use, prepared once per file instead of once per character. Not
// for callers outside src/codec (they use codec/CipherDecode.h).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/CipherDecode.h"

namespace tegami::cipher {

// The entries of a key, in the order in which they are checked and named:
// FirstMask, SecondMask, MinusCode, Digit0 ... Digit9.
inline constexpr std::size_t kKeyEntryCount = 13;
inline constexpr std::size_t kFirstMaskEntry = 0;
inline constexpr std::size_t kSecondMaskEntry = 1;
inline constexpr std::size_t kMinusCodeEntry = 2;
inline constexpr std::size_t kFirstDigitEntry = 3;  // Digit d is entry 3 + d
inline constexpr std::uint16_t kMaxMask = 0x7FFF;

// "FirstMask", "SecondMask", "MinusCode", "Digit0" ... "Digit9": the names of
// the entries in messages and in the key file.
std::string_view KeyEntryName(std::size_t entry);

struct KeyProblem {
  std::size_t entry;    // the entry at fault
  std::string message;  // Japanese sentence naming it
};

// The first fault of the record's key against the cipher's conditions (see
// CheckCodeTable), or nothing. `describe` gives the name of an entry as a
// message mentions it ("「Digit5」", or with its line in a key file).
std::optional<KeyProblem> FindKeyProblem(const MessageRecord& key,
                                         const std::function<std::string(std::size_t entry)>& describe);

// Throws std::invalid_argument (Japanese message) unless the key is sound.
void RequireSoundKey(const MessageRecord& key);

// Writes code strings, for a key that passed RequireSoundKey.
class CharacterEncoder {
 public:
  explicit CharacterEncoder(const MessageRecord& key);

  // Appends the code string of `character` (one byte per code character).
  void Append(char16_t character, std::string& out) const;
  // Appends the code string of a code page 932 character code (a signed
  // 16-bit number: double-byte codes are negative).
  void AppendCode(std::int16_t code, std::string& out) const;

 private:
  std::int16_t mask_;  // FirstMask XOR SecondMask: the two XORs in one
  std::string minus_code_;
  std::array<std::string, 10> digit_codes_;
};

// The reader's symbol matching as a state machine over the bytes of the
// payloads. A state stands for the contents of a match buffer: kEmpty for an
// empty buffer, one state per proper prefix of a code string, and kDead for a
// buffer that is no prefix of any code string. Such a buffer can only grow
// until a symbol completes, so it never matches again: the machine stays dead,
// which keeps junk in a file from costing more than one step per byte.
class SymbolMatcher {
 public:
  using State = std::uint16_t;
  static constexpr State kEmpty = 0;
  static constexpr State kDead = 1;

  // For a key that passed RequireSoundKey.
  explicit SymbolMatcher(const MessageRecord& key);

  // Feeds every byte of `payload` from `state`; appends each completed symbol
  // ("-" or a digit) to `number_text`; returns the state after the last byte.
  State Feed(State state, std::string_view payload, std::string& number_text) const;

 private:
  // transitions_[state * 256 + byte]: the next state, or kSymbolBit | symbol
  // when the byte completes a code string (the buffer then empties).
  static constexpr std::uint16_t kSymbolBit = 0x8000;
  std::vector<std::uint16_t> transitions_;
};

// The character code of a number text of ASCII symbols under the two masks:
// the text read as a signed 32-bit integer, XOR both masks; -32768 to 65535.
// Throws CipherError (see DecodeCharacter).
std::int32_t UnmaskNumberText(std::string_view number_text, std::uint16_t first_mask, std::uint16_t second_mask);

// The character of a code from -32768 to 65535: 0-255 single-byte, others
// (modulo 65536) double-byte; U+FFFD for a code that is no character.
char16_t CharacterOfCode(std::int32_t code);

// UnmaskNumberText, then CharacterOfCode: DecodeCharacter for the reader.
char16_t DecodeNumberText(std::string_view number_text, std::uint16_t first_mask, std::uint16_t second_mask);

}  // namespace tegami::cipher
