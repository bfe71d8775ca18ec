#pragma once

// Inside the codec: the character cipher in the forms the message file's writer
// and reader use, prepared once per key or per file instead of once per
// character. Not for callers outside src/codec (they use codec/CipherDecode.h).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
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
// CheckCodeTable), or nothing. The message names the entry at fault as
// "「Digit5」"; `describe_other` gives the name of another entry it mentions
// ("「Digit5」", or with its line in a key file).
std::optional<KeyProblem> FindKeyProblem(const MessageRecord& key,
                                         const std::function<std::string(std::size_t entry)>& describe_other);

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
  // The length of the code string AppendCode appends.
  std::size_t CodeLength(std::int16_t code) const;

 private:
  // Calls `use` with the code string of each symbol of the code's number text.
  template <typename Use>
  void ForEachSymbol(std::int16_t code, Use use) const;

  std::int16_t mask_;  // FirstMask XOR SecondMask: the two XORs in one
  std::string minus_code_;
  std::array<std::string, 10> digit_codes_;
};

// The symbols that one record's payload completes (its number text), read as
// a number while they complete, so that the reader never builds the text: an
// optional "-" followed by digits is an integer; a "-" anywhere else, a lone
// "-" and the empty text are not.
class NumberText {
 public:
  static constexpr unsigned kMinusSymbol = 10;  // symbols 0-9 are the digits

  enum class Problem { kNone, kNotAnInteger, kOutOfRange };

  void Add(unsigned symbol) {
    if (symbol == kMinusSymbol) {
      (symbols_ == 0 ? negative_ : misplaced_minus_) = true;
    } else if (magnitude_ <= kLimit) {  // beyond the limit it only has to stay beyond it
      magnitude_ = magnitude_ * 10 + symbol;
    }
    ++symbols_;
  }
  // A character that is no symbol at all (only from DecodeCharacter's text).
  void AddNonSymbol() {
    misplaced_minus_ = true;
    ++symbols_;
  }

  bool empty() const { return symbols_ == 0; }
  Problem problem() const {
    if (symbols_ == 0 || misplaced_minus_ || (negative_ && symbols_ == 1)) return Problem::kNotAnInteger;
    return magnitude_ > (negative_ ? kLimit : kLimit - 1) ? Problem::kOutOfRange : Problem::kNone;
  }
  // The signed 32-bit value; only when problem() is kNone.
  std::int32_t value() const {
    return static_cast<std::int32_t>(negative_ ? -static_cast<std::int64_t>(magnitude_)
                                               : static_cast<std::int64_t>(magnitude_));
  }

 private:
  static constexpr std::uint64_t kLimit = std::uint64_t{1} << 31;
  std::uint64_t magnitude_ = 0;
  std::size_t symbols_ = 0;
  bool negative_ = false;
  bool misplaced_minus_ = false;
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

  // Feeds every byte of `payload` from `state`, adds each completed symbol to
  // `number`, and returns the state after the last byte.
  State Feed(State state, std::string_view payload, NumberText& number) const {
    const std::uint16_t* transitions = transitions_.data();
    for (const char byte : payload) {
      const std::uint16_t next = transitions[state * 256u + static_cast<unsigned char>(byte)];
      if (next & kSymbolBit) {
        number.Add(next & 0xFF);
        state = kEmpty;
      } else {
        state = next;
        if (state == kDead) break;
      }
    }
    return state;
  }

  // The number text that Feed completes from `state` over `payload`, spelt
  // out ("-" and digits), for checking the matching.
  std::string Spell(State state, std::string_view payload) const;

 private:
  // transitions_[state * 256 + byte]: the next state, or kSymbolBit | symbol
  // when the byte completes a code string (the buffer then empties).
  static constexpr std::uint16_t kSymbolBit = 0x8000;
  std::vector<std::uint16_t> transitions_;
};

// The messages name the kind of fault only: a number text or a code, with the
// payload it came from, would give away the key.
[[noreturn]] void ThrowNumberProblem(NumberText::Problem problem);
[[noreturn]] void ThrowCodeOutOfRange();

// The character code of a number text under the two masks: its value XOR
// SecondMask XOR FirstMask, -32768 to 65535. Throws CipherError.
inline std::int32_t UnmaskNumber(const NumberText& number, std::uint16_t first_mask, std::uint16_t second_mask) {
  if (const auto problem = number.problem(); problem != NumberText::Problem::kNone) [[unlikely]] {
    ThrowNumberProblem(problem);
  }
  // The masks are widened with zeros; having bit 15 clear, they leave the sign
  // extension of a negative number alone.
  const std::int32_t code =
      number.value() ^ static_cast<std::int32_t>(second_mask) ^ static_cast<std::int32_t>(first_mask);
  if (code < -32768 || code > 65535) [[unlikely]] ThrowCodeOutOfRange();
  return code;
}

// The character of a code from -32768 to 65535 in the table of
// CodePage932CharacterTable: 0-255 is a single-byte character; anything else,
// taken modulo 65536, a lead byte and a trail byte; U+FFFD for a code that is
// no character.
inline char16_t CharacterOfCode(std::int32_t code, const std::array<char16_t, 0x10000>& characters) {
  return characters[static_cast<std::uint16_t>(code)];
}

// The string record (tag, length, payload) of every UTF-16 unit under one
// key, ready to be copied: the writer's work for a character becomes one
// fixed-size copy. Built once per key and shared (see Of).
class RecordImages {
 public:
  // The images of the key of `key` (which passed RequireSoundKey): built at
  // the first call for that key, then taken from a small cache of the keys
  // used last. Safe from any thread.
  static std::shared_ptr<const RecordImages> Of(const MessageRecord& key);

  explicit RecordImages(const MessageRecord& key);

  // Stores the records of `text` at `out` and returns their end. May write
  // up to kSlack bytes of scratch beyond that end.
  char* Write(std::u16string_view text, char* out) const;

  // The length of the longest record.
  std::size_t longest() const { return longest_; }

  static constexpr std::size_t kSlack = 64;

  // Whether the images are those of `key`'s key (the masks count only
  // through their XOR, which is all the writer uses).
  bool IsOf(const MessageRecord& key) const;

 private:
  CharacterEncoder encoder_;
  std::uint16_t mask_;
  std::u16string minus_code_;
  std::array<std::u16string, 10> digit_codes_;
  // Records of up to slot_ - 1 bytes sit in slots of slot_ bytes (16, 32 or
  // 64), their length in the slot's last byte, so that Write copies whole
  // slots. For keys of longer code strings, which would need megabytes of
  // images, slot_ is 0 and Write makes each record with encoder_.
  std::size_t slot_ = 0;
  std::size_t longest_ = 0;
  std::vector<unsigned char> slots_;
};

// The message file of a record, made piece by piece in a buffer of its own
// (for the writer, which hands each piece to the disk before the next).
class MessagePieces {
 public:
  // For a record whose key passed RequireSoundKey; reads its fields at each
  // Next, so the record must outlive the pieces and stay unchanged.
  explicit MessagePieces(const MessageRecord& record);

  // The next piece of the file, valid until the next call; empty at the end.
  std::string_view Next();

  static constexpr std::size_t kPieceSize = 1024 * 1024;

 private:
  std::shared_ptr<const RecordImages> images_;
  std::u16string display_mode_, delete_mode_;  // decimal texts
  std::array<std::u16string_view, 5> sections_;
  std::size_t section_ = 0;  // the section being written
  std::size_t written_ = 0;  // of its characters
  std::unique_ptr<char[]> buffer_;
};

// The whole message file of the record, as EncodeMessageFile writes it.
// Throws std::invalid_argument for a key that fails RequireSoundKey.
std::string MessageFileBytes(const MessageRecord& record);

}  // namespace tegami::cipher
