#include "system/CodePage932.h"

#include <array>
#include <bitset>
#include <cassert>
#include <iterator>
#include <memory>

namespace tegami {
namespace {

constexpr char16_t kReplacementCharacter = u'\uFFFD';
constexpr std::uint16_t kQuestionMark = u'?';

bool IsLeadByte(unsigned byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }
bool IsTrailByte(unsigned byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

struct CodeRun {
  std::uint16_t first;
  std::uint16_t count;
};
struct UnitCode {
  char16_t unit;
  std::uint16_t code;
};

#include "system/CodePage932Table.inc"

// Both directions for every possible unit and code: 2 × 64 Ki entries, built
// from the embedded table at the first use. The table holds the decoding and
// only those encodings that are not the lowest code reading back as the unit.
struct Tables {
  std::array<std::uint16_t, 0x10000> code_of_unit{};
  std::bitset<0x10000> unit_has_code;
  std::array<char16_t, 0x10000> unit_of_code;  // U+FFFD where code_is_character is false
  std::bitset<0x10000> code_is_character;
  std::bitset<0x10000> survives_round_trip;
};

std::unique_ptr<const Tables> BuildTables() {
  auto tables = std::make_unique<Tables>();
  tables->unit_of_code.fill(kReplacementCharacter);
  std::size_t next = 0;
  for (const CodeRun& run : kCharacterRuns) {
    for (unsigned code = run.first; code < unsigned{run.first} + run.count; ++code) {
      const char16_t unit = kCharactersOfRuns[next++];
      tables->unit_of_code[code] = unit;
      tables->code_is_character[code] = true;
      if (!tables->unit_has_code[unit]) {
        tables->code_of_unit[unit] = static_cast<std::uint16_t>(code);
        tables->unit_has_code[unit] = true;
      }
    }
  }
  assert(next == std::size(kCharactersOfRuns));
  for (const UnitCode& other : kOtherCodes) {
    tables->code_of_unit[other.unit] = other.code;
    tables->unit_has_code[other.unit] = true;
  }
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    if (!tables->unit_has_code[unit]) continue;
    const std::uint16_t code = tables->code_of_unit[unit];
    tables->survives_round_trip[unit] = tables->code_is_character[code] && tables->unit_of_code[code] == unit;
  }
  return tables;
}

const Tables& GetTables() {
  static const std::unique_ptr<const Tables> tables = BuildTables();
  return *tables;
}

}  // namespace

std::optional<std::uint16_t> CodePage932Code(char16_t character) {
  const Tables& tables = GetTables();
  if (!tables.unit_has_code[character]) return std::nullopt;
  return tables.code_of_unit[character];
}

std::optional<char16_t> CodePage932Character(std::uint16_t code) {
  const Tables& tables = GetTables();
  if (!tables.code_is_character[code]) return std::nullopt;
  return tables.unit_of_code[code];
}

const std::array<char16_t, 0x10000>& CodePage932CharacterTable() { return GetTables().unit_of_code; }

bool CanEncodeInCodePage932(char16_t character) { return GetTables().survives_round_trip[character]; }

std::string ToCodePage932(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (const char16_t unit : text) {
    const std::uint16_t code = CodePage932Code(unit).value_or(kQuestionMark);
    if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
    bytes.push_back(static_cast<char>(code & 0xFF));
  }
  return bytes;
}

std::u16string FromCodePage932(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned byte = static_cast<unsigned char>(bytes[i]);
    if (IsLeadByte(byte) && i + 1 < bytes.size() && IsTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
      const auto code = static_cast<std::uint16_t>(byte << 8 | static_cast<unsigned char>(bytes[++i]));
      text.push_back(CodePage932Character(code).value_or(kReplacementCharacter));
    } else {
      text.push_back(CodePage932Character(static_cast<std::uint16_t>(byte)).value_or(kReplacementCharacter));
    }
  }
  return text;
}

}  // namespace tegami
