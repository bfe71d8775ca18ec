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

}  // namespace tegami::testing
