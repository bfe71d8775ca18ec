#include "system/CodePage932.h"

#include <gtest/gtest.h>

#include <optional>

namespace tegami {
namespace {

TEST(CodePage932Test, CodesOfCharacters) {
  struct Case {
    char16_t character;
    std::optional<std::uint16_t> code;
    bool survives;
  } cases[] = {
      {u'\0', 0x00, true},
      {u'A', 0x41, true},
      {u'\\', 0x5C, true},
      {u'\uFF71', 0xB1, true},    // ｱ half-width katakana: one byte
      {u'\u3042', 0x82A0, true},  // あ
      {u'\u3000', 0x8140, true},  // ideographic space
      {u'\u6F22', 0x8ABF, true},  // 漢
      {u'\u2460', 0x8740, true},  // ① of the NEC row
      {u'\uE000', 0xF040, true},  // first user-defined character
      {u'\u301C', 0x8160, false},  // WAVE DASH is written as FULLWIDTH TILDE
      {u'\u00A5', 0x5C, false},    // YEN SIGN is written as "\"
      {u'\u00E9', std::nullopt, false},  // é
      {char16_t{0xD83D}, std::nullopt, false},  // halves of a surrogate pair
      {char16_t{0xDE00}, std::nullopt, false},
      {u'\uFFFD', std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c.character));
    EXPECT_EQ(CodePage932Code(c.character), c.code);
    EXPECT_EQ(CanEncodeInCodePage932(c.character), c.survives);
  }
}

TEST(CodePage932Test, CodesThatAreNoCharacter) {
  for (const std::uint16_t code : {0x80, 0xA0, 0x81, 0xFD, 0xFF, 0x0100, 0x4142, 0x8100, 0x817F, 0xFFFF}) {
    EXPECT_EQ(CodePage932Character(code), std::nullopt) << std::hex << code;
  }
  EXPECT_EQ(CodePage932Character(0x82A0), u'\u3042');
  EXPECT_EQ(CodePage932Character(0x8160), u'\uFF5E');
}

}  // namespace
}  // namespace tegami
