/*
 * Answers code page 932 lookups in both directions from arrays indexed directly by unit or code.
 * The first lookup builds them from the included table and later ones only read them. Separate
 * bitsets record which entries exist, because neither a code of 0 nor U+FFFD in the arrays can say
 * so.
 */
#include "system/CodePage932.h"

#include <array>
#include <bitset>
#include <cassert>
#include <iterator>
#include <memory>

namespace tegami {
namespace {

constexpr char16_t kReplacementCharacter = u'\uFFFD';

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
  // Runs through kCharactersOfRuns across all runs, as the characters lie there without gaps, one
  // for each code of each run.
  std::size_t next = 0;
  for (const CodeRun& run : kCharacterRuns) {
    for (unsigned code = run.first; code < unsigned{run.first} + run.count; ++code) {
      const char16_t unit = kCharactersOfRuns[next++];
      tables->unit_of_code[code] = unit;
      tables->code_is_character[code] = true;
      // Several codes may decode to one unit; the first one met is kept for encoding.
      if (!tables->unit_has_code[unit]) {
        tables->code_of_unit[unit] = static_cast<std::uint16_t>(code);
        tables->unit_has_code[unit] = true;
      }
    }
  }
  assert(next == std::size(kCharactersOfRuns));
  // Must follow the runs, since these entries replace the codes chosen there.
  for (const UnitCode& other : kOtherCodes) {
    tables->code_of_unit[other.unit] = other.code;
    tables->unit_has_code[other.unit] = true;
  }
  // The counter is wider than 16 bits; a 16-bit one would wrap to 0 after 0xFFFF and the loop
  // would never end.
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    if (!tables->unit_has_code[unit]) continue;
    const std::uint16_t code = tables->code_of_unit[unit];
    // False for a look-alike: U+301C has a code, but that code reads back as U+FF5E.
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

}  // namespace tegami
