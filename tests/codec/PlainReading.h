#pragma once

// The message file read plainly, as its format is described: the match
// buffer as a text compared with each code string, the number text as a text
// read with from_chars. The reader's short ways (a state machine, a cache of
// payloads, records decoded in place) are held to it by the tests and the
// fuzzer.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "codec/CipherDecode.h"
#include "system/CodePage932.h"

namespace tegami::testing {

struct Reading {
  std::u16string text, name, password;
  std::int32_t display_mode = 0, delete_mode = 0;
  std::optional<std::uint64_t> damaged_record;  // the record of the failure
};

inline std::optional<std::int32_t> ReadWholeInt32(const std::string& text) {
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The format read as it is described, step by step. One shortcut only: a
// match buffer longer than every code string can equal none of them, so it
// stops growing (junk would otherwise make the reading quadratic).
inline Reading PlainReading(const std::string& file, const MessageRecord& key) {
  Reading reading;
  std::size_t at = 0;
  std::uint64_t record = 0;
  struct Damage {};
  // The payload of the next record; empty at the end of the file.
  auto next = [&]() -> std::string {
    if (at >= file.size()) return {};
    ++record;
    auto u16 = [&](std::size_t i) {
      return static_cast<unsigned>(static_cast<unsigned char>(file[i]) | static_cast<unsigned char>(file[i + 1]) << 8);
    };
    if (file.size() - at < 2) throw Damage{};
    const unsigned tag = u16(at);
    if (tag == 0) {
      at += 2;
      return {};
    }
    if (tag != 8 || file.size() - at < 4) throw Damage{};
    const std::size_t length = u16(at + 2);
    if (file.size() - at < 4 + length) throw Damage{};
    const std::string payload = file.substr(at + 4, length);
    at += 4 + length;
    return payload;
  };
  std::u16string codes[11] = {key.MinusCode};
  for (std::size_t digit = 0; digit < 10; ++digit) codes[digit + 1] = key.DigitCodes[digit];
  std::u16string text_buffer, shared_buffer;
  try {
    for (int section = 0; section < 5; ++section) {
      std::u16string& buffer = section == 0 ? text_buffer : shared_buffer;
      for (std::uint64_t read = 0; read < file.size() / 2; ++read) {
        std::string number;
        for (const char byte : next()) {
          if (buffer.size() > kMaxCodeStringLength) continue;
          buffer.push_back(static_cast<unsigned char>(byte));
          for (int symbol = 0; symbol < 11; ++symbol) {
            if (buffer == codes[symbol]) {
              number.push_back(symbol == 0 ? '-' : static_cast<char>('0' + symbol - 1));
              buffer.clear();
              break;
            }
          }
        }
        if (number.empty()) break;
        const auto value = ReadWholeInt32(number);
        if (!value) throw Damage{};
        const std::int32_t code = *value ^ key.SecondMask ^ key.FirstMask;
        if (code < -32768 || code > 65535) throw Damage{};
        const char16_t character = CodePage932Character(static_cast<std::uint16_t>(code)).value_or(u'\uFFFD');
        if (section == 0) reading.text.push_back(character);
        if (section == 1) reading.name.push_back(character);
        if (section == 4) reading.password.push_back(character);
        if (section == 2 || section == 3) {
          std::int32_t& field = section == 2 ? reading.display_mode : reading.delete_mode;
          if (character > 0x7F) throw Damage{};
          const auto joined = ReadWholeInt32(std::to_string(field) + static_cast<char>(character));
          if (!joined) throw Damage{};
          field = *joined;
        }
      }
    }
  } catch (const Damage&) {
    reading.damaged_record = record;
  }
  return reading;
}

}  // namespace tegami::testing
