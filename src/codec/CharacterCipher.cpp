#include "codec/CharacterCipher.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <charconv>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "codec/CodeTable.h"
#include "codec/MessageFormat.h"
#include "system/CodePage932.h"
#include "system/NativePath.h"

namespace tegami {
namespace cipher {
namespace {

constexpr std::uint16_t kQuestionMarkCode = u'?';

const std::u16string& CodeOfEntry(const MessageRecord& key, std::size_t entry) {
  assert(entry >= kMinusCodeEntry && entry < kKeyEntryCount);
  return entry == kMinusCodeEntry ? key.MinusCode : key.DigitCodes[entry - kFirstDigitEntry];
}

bool IsPrintableAscii(char16_t c) { return c >= 0x20 && c <= 0x7E; }

// Code strings are checked to be ASCII before they get here, so one code unit
// is one byte of the file.
std::string AsciiBytes(std::u16string_view text) {
  std::string bytes(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<char>(text[i]);
  return bytes;
}

std::string HexText(unsigned value) {
  char digits[8];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, 16);
  std::string text(digits, result.ptr);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return "0x" + text;
}

// The code page 932 code of every UTF-16 unit, that of "?" where there is
// none: built once per process from the platform's conversion.
const std::array<std::uint16_t, 0x10000>& CodeOfEveryUnit() {
  static const auto codes = [] {
    auto table = std::make_unique<std::array<std::uint16_t, 0x10000>>();
    for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
      (*table)[unit] = CodePage932Code(static_cast<char16_t>(unit)).value_or(kQuestionMarkCode);
    }
    return table;
  }();
  return *codes;
}

// Appends the string record of a code page 932 code.
void AppendRecord(const CharacterEncoder& encoder, std::uint16_t code, std::string& out) {
  const std::size_t header = out.size();
  out.append({static_cast<char>(message_format::kStringRecordTag), '\0', '\0', '\0'});
  encoder.AppendCode(static_cast<std::int16_t>(code), out);
  const std::size_t payload = out.size() - header - message_format::kStringHeaderSize;
  out[header + 2] = static_cast<char>(payload & 0xFF);
  out[header + 3] = static_cast<char>(payload >> 8);
}

// Copies whole slots of kSlot bytes, each holding a record and, in its last
// byte, the record's length; the next record overwrites what lies beyond.
template <std::size_t kSlot>
char* WriteSlots(const unsigned char* slots, std::u16string_view text, char* out) {
  const auto slot_of = [slots](char16_t unit) { return slots + std::size_t{unit} * kSlot; };
  const char16_t* unit = text.data();
  const char16_t* const end = unit + text.size();
  // Four records at a time, their lengths read before any of them is stored:
  // a length read after a store waits until the processor knows that the
  // store did not change it, which costs a quarter of the time.
  for (; end - unit >= 4; unit += 4) {
    const unsigned char* const first = slot_of(unit[0]);
    const unsigned char* const second = slot_of(unit[1]);
    const unsigned char* const third = slot_of(unit[2]);
    const unsigned char* const fourth = slot_of(unit[3]);
    const std::size_t first_length = first[kSlot - 1], second_length = second[kSlot - 1],
                      third_length = third[kSlot - 1], fourth_length = fourth[kSlot - 1];
    std::memcpy(out, first, kSlot);
    out += first_length;
    std::memcpy(out, second, kSlot);
    out += second_length;
    std::memcpy(out, third, kSlot);
    out += third_length;
    std::memcpy(out, fourth, kSlot);
    out += fourth_length;
  }
  for (; unit != end; ++unit) {
    const unsigned char* const slot = slot_of(*unit);
    std::memcpy(out, slot, kSlot);
    out += slot[kSlot - 1];
  }
  return out;
}

}  // namespace

std::string_view KeyEntryName(std::size_t entry) {
  static constexpr std::array<std::string_view, kKeyEntryCount> kNames = {
      "FirstMask", "SecondMask", "MinusCode", "Digit0", "Digit1", "Digit2", "Digit3",
      "Digit4",    "Digit5",     "Digit6",    "Digit7", "Digit8", "Digit9"};
  assert(entry < kKeyEntryCount);
  return kNames[entry];
}

std::optional<KeyProblem> FindKeyProblem(const MessageRecord& key,
                                         const std::function<std::string(std::size_t entry)>& describe_other) {
  const auto describe = [](std::size_t entry) { return "「" + std::string(KeyEntryName(entry)) + "」"; };
  const std::uint16_t masks[] = {key.FirstMask, key.SecondMask};
  for (std::size_t entry = kFirstMaskEntry; entry <= kSecondMaskEntry; ++entry) {
    const std::uint16_t mask = masks[entry - kFirstMaskEntry];
    // Bit 15 clear keeps the sign of a character code through the XORs, which
    // the reader's 32-bit unmasking relies on.
    if (mask > kMaxMask) {
      return KeyProblem{entry, describe(entry) + "の値が大きすぎます（" + HexText(kMaxMask) + " まで）"};
    }
  }
  for (std::size_t entry = kMinusCodeEntry; entry < kKeyEntryCount; ++entry) {
    const std::u16string& code = CodeOfEntry(key, entry);
    if (code.empty()) return KeyProblem{entry, describe(entry) + "が空です"};
    if (code.size() > kMaxCodeStringLength) {
      return KeyProblem{entry, describe(entry) + "が長すぎます（" + std::to_string(code.size()) + " 文字、" +
                                   std::to_string(kMaxCodeStringLength) + " 文字まで）"};
    }
    for (const char16_t c : code) {
      if (!IsPrintableAscii(c)) {
        return KeyProblem{entry, describe(entry) + "に使えない文字があります（使えるのは空白から ~ までの ASCII 文字です）"};
      }
    }
  }
  // The reader takes the first code string that the characters read so far
  // spell out in full; that is only unambiguous when no code string is a
  // prefix of another (equal ones included).
  for (std::size_t later = kMinusCodeEntry; later < kKeyEntryCount; ++later) {
    const std::u16string& code = CodeOfEntry(key, later);
    for (std::size_t earlier = kMinusCodeEntry; earlier < later; ++earlier) {
      const std::u16string& other = CodeOfEntry(key, earlier);
      const bool equal = code == other;
      if (!equal && !code.starts_with(other) && !other.starts_with(code)) continue;
      // The code strings are the key: a message names the entries, never
      // their values.
      std::string message = describe(later);
      if (equal) {
        message += "の符号は" + describe_other(earlier) + "と同じです";
      } else if (code.starts_with(other)) {
        message += "の符号は" + describe_other(earlier) + "の符号で始まります";
      } else {
        message += "の符号で" + describe_other(earlier) + "の符号が始まります";
      }
      if (!equal) message += "（どの符号も他の符号の始まりであってはなりません）";
      return KeyProblem{later, message};
    }
  }
  return std::nullopt;
}

void RequireSoundKey(const MessageRecord& key) {
  bool all_empty = key.MinusCode.empty();
  for (const auto& code : key.DigitCodes) all_empty = all_empty && code.empty();
  if (all_empty) throw std::invalid_argument("暗号の鍵が読み込まれていません");
  const auto problem =
      FindKeyProblem(key, [](std::size_t entry) { return "「" + std::string(KeyEntryName(entry)) + "」"; });
  if (problem) throw std::invalid_argument("暗号の鍵が正しくありません: " + problem->message);
}

CharacterEncoder::CharacterEncoder(const MessageRecord& key)
    : mask_(static_cast<std::int16_t>(key.FirstMask ^ key.SecondMask)), minus_code_(AsciiBytes(key.MinusCode)) {
  for (std::size_t digit = 0; digit < 10; ++digit) digit_codes_[digit] = AsciiBytes(key.DigitCodes[digit]);
}

void CharacterEncoder::Append(char16_t character, std::string& out) const {
  AppendCode(static_cast<std::int16_t>(CodePage932Code(character).value_or(kQuestionMarkCode)), out);
}

template <typename Use>
void CharacterEncoder::ForEachSymbol(std::int16_t code, Use use) const {
  // Double-byte codes (lead byte 0x81 and above) are negative, and bit 15
  // clear in the masks keeps them so.
  const int masked = static_cast<std::int16_t>(code ^ mask_);
  char number_text[8];
  const auto end = std::to_chars(number_text, number_text + sizeof number_text, masked).ptr;
  for (const char* symbol = number_text; symbol != end; ++symbol) {
    use(*symbol == '-' ? minus_code_ : digit_codes_[static_cast<std::size_t>(*symbol - '0')]);
  }
}

void CharacterEncoder::AppendCode(std::int16_t code, std::string& out) const {
  ForEachSymbol(code, [&](const std::string& code_string) { out += code_string; });
}

std::size_t CharacterEncoder::CodeLength(std::int16_t code) const {
  std::size_t length = 0;
  ForEachSymbol(code, [&](const std::string& code_string) { length += code_string.size(); });
  return length;
}

RecordImages::RecordImages(const MessageRecord& key)
    : encoder_(key),
      mask_(static_cast<std::uint16_t>(key.FirstMask ^ key.SecondMask)),
      minus_code_(key.MinusCode),
      digit_codes_(key.DigitCodes) {
  const std::array<std::uint16_t, 0x10000>& codes = CodeOfEveryUnit();
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    longest_ = std::max(longest_, message_format::kStringHeaderSize +
                                      encoder_.CodeLength(static_cast<std::int16_t>(codes[unit])));
  }
  for (const std::size_t slot : {16, 32, 64}) {
    if (longest_ < slot) {
      slot_ = slot;
      break;
    }
  }
  static_assert(kSlack >= 64);
  if (slot_ == 0) return;  // records of up to 388 bytes: Write makes each anew
  slots_.assign(0x10000 * slot_, 0);
  std::string record;
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    record.clear();
    AppendRecord(encoder_, codes[unit], record);
    unsigned char* slot = slots_.data() + unit * slot_;
    std::memcpy(slot, record.data(), record.size());
    slot[slot_ - 1] = static_cast<unsigned char>(record.size());
  }
}

std::shared_ptr<const RecordImages> RecordImages::Of(const MessageRecord& key) {
  // A program uses one key; tests and tools a few.
  constexpr std::size_t kKept = 4;
  static std::mutex mutex;
  static std::vector<std::shared_ptr<const RecordImages>> recent;  // the last used first
  const std::lock_guard lock(mutex);
  for (auto images = recent.begin(); images != recent.end(); ++images) {
    if ((*images)->IsOf(key)) {
      std::rotate(recent.begin(), images, images + 1);
      return recent.front();
    }
  }
  recent.insert(recent.begin(), std::make_shared<const RecordImages>(key));
  if (recent.size() > kKept) recent.pop_back();
  return recent.front();
}

bool RecordImages::IsOf(const MessageRecord& key) const {
  return mask_ == static_cast<std::uint16_t>(key.FirstMask ^ key.SecondMask) && minus_code_ == key.MinusCode &&
         digit_codes_ == key.DigitCodes;
}

char* RecordImages::Write(std::u16string_view text, char* out) const {
  switch (slot_) {
    case 16:
      return WriteSlots<16>(slots_.data(), text, out);
    case 32:
      return WriteSlots<32>(slots_.data(), text, out);
    case 64:
      return WriteSlots<64>(slots_.data(), text, out);
    default: {
      const std::array<std::uint16_t, 0x10000>& codes = CodeOfEveryUnit();
      std::string record;
      for (const char16_t unit : text) {
        record.clear();
        AppendRecord(encoder_, codes[unit], record);
        out = std::copy(record.begin(), record.end(), out);
      }
      return out;
    }
  }
}

SymbolMatcher::SymbolMatcher(const MessageRecord& key) : transitions_(2 * 256, kDead) {
  // A trie of the code strings in the order in which the buffer is compared
  // with them: MinusCode, then the digits 0 to 9. Every byte that leads out of
  // the trie leads to kDead, and kDead leads only to itself.
  for (std::size_t entry = kMinusCodeEntry; entry < kKeyEntryCount; ++entry) {
    const std::u16string& code = CodeOfEntry(key, entry);
    const auto symbol =
        static_cast<std::uint16_t>(entry == kMinusCodeEntry ? NumberText::kMinusSymbol : entry - kFirstDigitEntry);
    State state = kEmpty;
    for (std::size_t i = 0; i < code.size(); ++i) {
      const std::size_t slot = state * 256u + static_cast<unsigned char>(code[i]);
      const std::uint16_t next = transitions_[slot];
      if (next & kSymbolBit) break;  // an earlier code string completes here first
      if (i + 1 == code.size()) {
        transitions_[slot] = static_cast<std::uint16_t>(kSymbolBit | symbol);
      } else if (next == kDead) {
        const auto added = static_cast<State>(transitions_.size() / 256);
        transitions_.resize(transitions_.size() + 256, kDead);
        transitions_[slot] = added;
        state = added;
      } else {
        state = next;
      }
    }
  }
  assert(transitions_.size() / 256 < kSymbolBit);
}

std::string SymbolMatcher::Spell(State state, std::string_view payload) const {
  std::string text;
  for (const char byte : payload) {
    const std::uint16_t next = transitions_[state * 256u + static_cast<unsigned char>(byte)];
    if (next & kSymbolBit) {
      const unsigned symbol = next & 0xFF;
      text.push_back(symbol == NumberText::kMinusSymbol ? '-' : static_cast<char>('0' + symbol));
      state = kEmpty;
    } else {
      state = next;
    }
  }
  return text;
}

void ThrowNumberProblem(NumberText::Problem problem) {
  if (problem == NumberText::Problem::kOutOfRange) throw CipherError("数字列が範囲外です");
  throw CipherError("数字列が整数ではありません");
}

void ThrowCodeOutOfRange() { throw CipherError("文字コードが範囲外です"); }

}  // namespace cipher

void LoadCodeTable(MessageRecord& record) {
  record.FirstMask = kBuiltInFirstMask;
  record.SecondMask = kBuiltInSecondMask;
  record.MinusCode = kBuiltInMinusCode;
  for (std::size_t digit = 0; digit < 10; ++digit) record.DigitCodes[digit] = kBuiltInDigitCodes[digit];
}

std::string CheckCodeTable(const MessageRecord& key) {
  const auto problem = cipher::FindKeyProblem(
      key, [](std::size_t entry) { return "「" + std::string(cipher::KeyEntryName(entry)) + "」"; });
  return problem ? problem->message : std::string();
}

std::u16string EncodeCharacter(char16_t character, const MessageRecord& key) {
  cipher::RequireSoundKey(key);
  std::string bytes;
  cipher::CharacterEncoder(key).Append(character, bytes);
  return std::u16string(bytes.begin(), bytes.end());
}

char16_t DecodeCharacter(std::u16string_view number_text, const MessageRecord& key) {
  cipher::NumberText number;
  for (const char16_t c : number_text) {
    if (c == u'-') {
      number.Add(cipher::NumberText::kMinusSymbol);
    } else if (c >= u'0' && c <= u'9') {
      number.Add(c - u'0');
    } else {
      number.AddNonSymbol();
    }
  }
  const std::int32_t code = cipher::UnmaskNumber(number, key.FirstMask, key.SecondMask);
  return cipher::CharacterOfCode(code, CodePage932CharacterTable());
}

std::u16string AsDecoded(std::u16string_view text) {
  const std::array<std::uint16_t, 0x10000>& codes = cipher::CodeOfEveryUnit();
  const std::array<char16_t, 0x10000>& characters = CodePage932CharacterTable();
  std::u16string decoded(text.size(), u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) decoded[i] = characters[codes[text[i]]];
  return decoded;
}

}  // namespace tegami
