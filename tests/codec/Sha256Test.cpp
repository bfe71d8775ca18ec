/*
 * Checks Sha256 against known digests, written as lower-case hex so that a mismatch prints
 * readably. Both tests walk a table of inputs and expected digests, hash each input in one call
 * and compare through HexOf. One table runs from the empty string to a million letters, the other
 * takes its inputs from Counting.
 */
#include "codec/Sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace tegami {
namespace {

std::string HexOf(const Sha256Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : digest) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0xF]);
  }
  return text;
}

// Bytes 3, 10, 17, … (i * 7 + 3), `count` of them.
std::string Counting(std::size_t count) {
  std::string bytes;
  // The factor 7 is odd, so no value repeats within 256 bytes, and bytes swapped or read twice
  // change the input. The sum wraps past 255: i = 36 gives 255, i = 37 gives 262, kept as 6.
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(static_cast<char>((i * 7 + 3) & 0xFF));
  return bytes;
}

TEST(Sha256Test, StandardExamples) {
  struct Case {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 20));
    EXPECT_EQ(HexOf(Sha256(c.input)), c.digest);
  }
}

// The lengths around a block's end, where the padding takes one block or two,
// with bytes above 0x7F.
TEST(Sha256Test, LengthsAroundTheBlockEnd) {
  // Padding adds at least 9 bytes, 0x80 and the 8-byte bit length: 55 + 9 fills one block of 64
  // exactly, while 56 needs a second. 119 and 120 are the same edge one block later.
  struct Case {
    std::size_t length;
    const char* digest;
  } cases[] = {
      {55, "e7313d333c272e639f790978283f9eb392e843d0f29b7016828bb1daa4aac70b"},
      {56, "4324d65f3c103567f5589c710bc08f8523f929a9272e3af36fc968e52abc6c27"},
      {63, "81c80242132f230c3bd41b3e63bbcff16107339549214a99614ff26664625055"},
      {64, "39e3d7b6b5d075d37d053ad89b24b41bef4f3c29760c84447cab3f3be1882241"},
      {65, "aacca6ff74fdbb296d165a45cecfa04e5127bc008770fbbdd48006f2d2fae95e"},
      {119, "9ce7368e4daf32341631b492e80359dc9f594b48453cd0dd5bf0b19279cc177e"},
      {120, "7836b787757e95e58b3ca5aec90b1b004e8deba1e50e9675af9cabf1a13a04b5"},
      {128, "d2742f1f4ac6bb7ca2b239ee18402ba8b3f9f8e652d2a72973c2b9ba11c08cf6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(HexOf(Sha256(Counting(c.length))), c.digest);
  }
}

}  // namespace
}  // namespace tegami
