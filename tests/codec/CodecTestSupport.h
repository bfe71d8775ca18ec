#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "codec/CipherDecode.h"
#include "support/SystemSupport.h"

namespace tegami::testing {

// Bytes from a hex text such as "08 00 05 00 32"; spaces are ignored.
inline std::string Hex(std::string_view text) {
  std::string bytes;
  int high = -1;
  for (const char c : text) {
    if (c == ' ' || c == '\n') continue;
    const int nibble = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    if (high < 0) {
      high = nibble;
    } else {
      bytes.push_back(static_cast<char>(high << 4 | nibble));
      high = -1;
    }
  }
  return bytes;
}

// The example message (text "Aあ", no name, modes 3 and 2, no password) as
// the built-in key has always written it: the records of "A" (29926) and of
// u8"あ" (Q4 92231), two empty records, the records of 3 and of 2, each followed
// by an empty record.
inline std::string ExampleFileBytes() {
  return Hex("08 00 05 00 32 39 39 32 36  08 00 07 00 51 34 39 32 32 33 31  00 00  00 00"
             "08 00 05 00 32 39 39 30 39  00 00  08 00 05 00 32 39 39 30 30  00 00");
}

inline std::string EmptyRecord() { return std::string(2, '\0'); }

inline std::string StringRecord(std::string_view payload) {
  std::string record = {8, 0, static_cast<char>(payload.size() & 0xFF), static_cast<char>(payload.size() >> 8)};
  return record.append(payload);
}

// The payload that the writer makes for one character under `key`.
inline std::string Payload(char16_t character, const MessageRecord& key) {
  const std::u16string code = EncodeCharacter(character, key);
  return std::string(code.begin(), code.end());
}

inline MessageRecord BuiltInKey() {
  MessageRecord record;
  LoadCodeTable(record);
  return record;
}

// A sound key of code strings of one to four characters, a space among them.
inline MessageRecord MultiCharacterKey() {
  MessageRecord record;
  record.FirstMask = 0x1234;
  record.SecondMask = 0x0F0F;
  record.MinusCode = u"Neg";
  record.DigitCodes = {u"A", u"BC", u"BD", u"E", u"FGH", u"FGI", u"J", u"K9", u"L", u"M~ !"};
  return record;
}

// A sound key of the longest code strings a key may hold: eleven of 64
// characters, all of one length, so that none begins another.
inline MessageRecord LongestCodesKey() {
  MessageRecord record;
  record.FirstMask = 0x0421;
  record.SecondMask = 0x7000;
  std::u16string* codes[11] = {&record.MinusCode};
  for (std::size_t digit = 0; digit < 10; ++digit) codes[digit + 1] = &record.DigitCodes[digit];
  for (std::size_t i = 0; i < 11; ++i) {
    for (std::size_t c = 0; c < kMaxCodeStringLength; ++c) codes[i]->push_back(static_cast<char16_t>(u'!' + (c * 7 + i) % 90));
  }
  return record;
}

}  // namespace tegami::testing
