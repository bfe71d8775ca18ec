/*
 * Checks the conversions between UTF-16 text, UTF-8 and paths by round trips and by malformed
 * input.
 */
#include <gtest/gtest.h>

#include "system/NativePath.h"

namespace tegami {
namespace {

TEST(NativePathTest, RoundTripsJapaneseAndAstralCharacters) {
  const std::u16string text = u"/tmp/手紙 ✉ \U0001F600.dtrs";
  EXPECT_EQ(NativePath(text).string(), std::string("/tmp/手紙 ✉ \xF0\x9F\x98\x80.dtrs"));
  EXPECT_EQ(PathText(NativePath(text)), text);
}

TEST(NativePathTest, LoneSurrogatesAndBrokenUtf8BecomeReplacementCharacters) {
  EXPECT_EQ(FromUtf8(ToUtf8(std::u16string(u"a") + char16_t(0xD800) + u"b")), u"a\uFFFDb");
  // Each byte of the cut-off sequence gives its own U+FFFD, so two stray bytes make two.
  EXPECT_EQ(FromUtf8("a\xE3\x81"), u"a\uFFFD\uFFFD");
  EXPECT_EQ(FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong form of '/'
}

}  // namespace
}  // namespace tegami
