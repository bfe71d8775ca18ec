// The code page 932 table pinned from outside: a digest of both directions
// for every one of the 65,536 codes and units, and the characters on which
// converters are known to disagree. The values are those of the table that
// wrote the first message files (glibc's CP932). Its reading direction agrees
// with Python's "cp932" codec except for the single bytes 0x80, 0xA0 and 0xFD
// to 0xFF, which Windows reads as U+0080 and U+F8F0 to U+F8F3 and this table
// as no character; its writing direction picks, as Windows does, the JIS code
// of a sign that NEC's row 13 repeats and the IBM code (0xFA to 0xFC) of a
// character that NEC's selection repeats. A table built any other way (another
// converter, a generated table, another system) must give exactly these.
//
// The digests can be recomputed from a list of the mappings with a few lines
// of any language: see Digest below.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ios>
#include <optional>

#include "system/CodePage932.h"

namespace tegami {
namespace {

// FNV-1a, 64 bits, over a stream of entries: for each of the 65,536 inputs
// in increasing order, the byte 0 when it has no value, or the byte 1 and the
// value's two bytes, low byte first.
class Digest {
 public:
  void Add(std::optional<std::uint16_t> value) {
    if (!value) {
      Byte(0);
      return;
    }
    Byte(1);
    Byte(*value & 0xFF);
    Byte(*value >> 8);
  }
  std::uint64_t value() const { return hash_; }

 private:
  void Byte(unsigned byte) {
    hash_ ^= byte;
    hash_ *= 0x100000001B3u;
  }
  std::uint64_t hash_ = 0xCBF29CE484222325u;
};

TEST(CodePage932TableTest, EveryCodeAndEveryUnitMapsAsItAlwaysHas) {
  const std::array<char16_t, 0x10000>& table = CodePage932CharacterTable();
  Digest characters;
  int codes_with_a_character = 0;
  for (unsigned code = 0; code <= 0xFFFF; ++code) {
    const std::optional<char16_t> character = CodePage932Character(static_cast<std::uint16_t>(code));
    characters.Add(character);
    if (character) ++codes_with_a_character;
    // The decoder's table says the same, with U+FFFD for no character.
    ASSERT_EQ(table[code], character.value_or(u'\uFFFD')) << std::hex << "code " << code;
  }
  Digest codes;
  int units_with_a_code = 0;
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    const auto character = static_cast<char16_t>(unit);
    const std::optional<std::uint16_t> code = CodePage932Code(character);
    codes.Add(code);
    if (code) ++units_with_a_code;
    ASSERT_EQ(CanEncodeInCodePage932(character), code && CodePage932Character(*code) == character)
        << std::hex << "U+" << unit;
  }
  EXPECT_EQ(codes_with_a_character, 9795);
  EXPECT_EQ(units_with_a_code, 9406);
  EXPECT_EQ(characters.value(), 0x08B4F0F7C667470Au) << std::hex << "code to character: 0x" << characters.value();
  EXPECT_EQ(codes.value(), 0x26ECAD3477E07FC3u) << std::hex << "character to code: 0x" << codes.value();
}

constexpr std::optional<std::uint16_t> kNone = std::nullopt;

TEST(CodePage932TableTest, TroublesomeCharactersToCodes) {
  struct Case {
    char16_t character;
    std::optional<std::uint16_t> code;
    char16_t reads_back_as;  // the character itself when it survives
  } cases[] = {
      // Look-alikes: written as the code of their full-width or JIS twin.
      {u'\\', 0x5C, u'\\'},
      {u'\u00A5', 0x5C, u'\\'},          // YEN SIGN
      {u'~', 0x7E, u'~'},
      {u'\u203E', 0x7E, u'~'},           // OVERLINE
      {u'\u301C', 0x8160, u'\uFF5E'},    // WAVE DASH as FULLWIDTH TILDE
      {u'\uFF5E', 0x8160, u'\uFF5E'},
      {u'\u2016', 0x8161, u'\u2225'},    // DOUBLE VERTICAL LINE as PARALLEL TO
      {u'\u2225', 0x8161, u'\u2225'},
      {u'\u2212', 0x817C, u'\uFF0D'},    // MINUS SIGN as FULLWIDTH HYPHEN-MINUS
      {u'\uFF0D', 0x817C, u'\uFF0D'},
      {u'\u2014', 0x815C, u'\u2015'},    // EM DASH as HORIZONTAL BAR
      {u'\u2015', 0x815C, u'\u2015'},
      {u'\u00A2', 0x8191, u'\uFFE0'},    // CENT SIGN
      {u'\uFFE0', 0x8191, u'\uFFE0'},
      {u'\u00A3', 0x8192, u'\uFFE1'},    // POUND SIGN
      {u'\uFFE1', 0x8192, u'\uFFE1'},
      {u'\u00AC', 0x81CA, u'\uFFE2'},    // NOT SIGN
      {u'\uFFE2', 0x81CA, u'\uFFE2'},    // not its IBM twins 0xEEF9, 0xFA54
      {u'\uFFE4', 0xFA55, u'\uFFE4'},    // FULLWIDTH BROKEN BAR, IBM row only
      // NEC row 13: the JIS code where a sign is in both.
      {u'\u2460', 0x8740, u'\u2460'},    // ①
      {u'\u2473', 0x8753, u'\u2473'},    // ⑳
      {u'\u2160', 0x8754, u'\u2160'},    // Ⅰ, not IBM's 0xFA4A
      {u'\u3349', 0x875F, u'\u3349'},    // ㍉
      {u'\u2116', 0x8782, u'\u2116'},    // №
      {u'\u2252', 0x81E0, u'\u2252'},    // ≒, not NEC's 0x8790
      {u'\u2235', 0x81E6, u'\u2235'},    // ∵, not 0x879A nor 0xFA5B
      // IBM extensions: their own codes, not the NEC-selected copies.
      {u'\u2170', 0xFA40, u'\u2170'},    // ⅰ, not 0xEEEF
      {u'\u2179', 0xFA49, u'\u2179'},    // ⅹ
      {u'\u7E8A', 0xFA5C, u'\u7E8A'},    // 纊, not 0xED40
      {u'\uFA11', 0xFAB1, u'\uFA11'},    // a compatibility ideograph
      {u'\u9ED1', 0xFC4B, u'\u9ED1'},    // the last code of the table
      // Half-width katakana: one byte.
      {u'\uFF61', 0xA1, u'\uFF61'},      // ｡
      {u'\uFF71', 0xB1, u'\uFF71'},      // ｱ
      {u'\uFF9F', 0xDF, u'\uFF9F'},      // ﾟ
      // The user-defined area.
      {u'\uE000', 0xF040, u'\uE000'},
      {u'\uE757', 0xF9FC, u'\uE757'},
      // No code at all: written as "?".
      {u'\u00A6', kNone, u'?'},          // BROKEN BAR
      {u'\uE758', kNone, u'?'},
      {u'\u00E9', kNone, u'?'},
      {u'\uF8F0', kNone, u'?'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << std::uppercase << static_cast<unsigned>(c.character));
    EXPECT_EQ(CodePage932Code(c.character), c.code);
    if (c.code) {
      EXPECT_EQ(CodePage932Character(*c.code), c.reads_back_as);
    }
    EXPECT_EQ(CanEncodeInCodePage932(c.character), c.reads_back_as == c.character);
  }
}

TEST(CodePage932TableTest, TroublesomeCodesToCharacters) {
  constexpr std::optional<char16_t> kNoCharacter = std::nullopt;
  struct Case {
    std::uint16_t code;
    std::optional<char16_t> character;
  } cases[] = {
      {0x5C, u'\\'},  // not YEN SIGN
      {0x7E, u'~'},   // not OVERLINE
      {0x815C, u'\u2015'},
      {0x815F, u'\uFF3C'},  // FULLWIDTH REVERSE SOLIDUS
      {0x8160, u'\uFF5E'},
      {0x8161, u'\u2225'},
      {0x817C, u'\uFF0D'},
      {0x8191, u'\uFFE0'},
      {0x8192, u'\uFFE1'},
      {0x81CA, u'\uFFE2'},
      // NEC row 13 and its copies of JIS signs.
      {0x8740, u'\u2460'},
      {0x8754, u'\u2160'},
      {0x8760, u'\u3314'},  // ㌔
      {0x8782, u'\u2116'},
      {0x8790, u'\u2252'},
      {0x879A, u'\u2235'},
      // NEC-selected IBM extensions and the IBM extensions.
      {0xED40, u'\u7E8A'},
      {0xEEEF, u'\u2170'},
      {0xEEF9, u'\uFFE2'},
      {0xFA40, u'\u2170'},
      {0xFA4A, u'\u2160'},
      {0xFA54, u'\uFFE2'},
      {0xFA55, u'\uFFE4'},
      {0xFA5B, u'\u2235'},
      {0xFC4B, u'\u9ED1'},
      // Half-width katakana and the single bytes around them.
      {0xA1, u'\uFF61'},
      {0xB1, u'\uFF71'},
      {0xDF, u'\uFF9F'},
      {0x80, kNoCharacter},
      {0xA0, kNoCharacter},
      {0xFD, kNoCharacter},
      {0xFF, kNoCharacter},
      // User-defined area, and codes that are unassigned.
      {0xF040, u'\uE000'},
      {0xF9FC, u'\uE757'},
      {0x81AD, kNoCharacter},
      {0x8540, kNoCharacter},
      {0xFC4C, kNoCharacter},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodePage932Character(c.code), c.character) << std::hex << std::uppercase << "code 0x" << c.code;
  }
}

}  // namespace
}  // namespace tegami
