#include "system/ShownText.h"

#include <gtest/gtest.h>

namespace tegami {
namespace {

TEST(ShownTextTest, EscapesWhatCannotBeShownAndCutsLongTexts) {
  const struct {
    std::string bytes;
    std::size_t most;
    std::string shown;
  } cases[] = {
      {"plain 文字", 10, "plain 文字"},
      {"a\tb\r\nc", 10, "a\\tb\\r\\nc"},
      {"\x1B[2J\x7F", 10, "\\x1B[2J\\x7F"},
      {"\xC2\x85", 10, "\\xC2\\x85"},        // NEL, a control character of its own
      {"\xFF\xE3\x81", 10, "\\xFF\\xE3\\x81"},  // no UTF-8, and a sequence cut short
      {"\xED\xA0\x80", 10, "\\xED\\xA0\\x80"},  // a surrogate
      {"字字字字", 2, "字字…"},
      {"abc", 3, "abc"},
      {"", 3, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownText(c.bytes, c.most), c.shown) << c.bytes;
}

}  // namespace
}  // namespace tegami
