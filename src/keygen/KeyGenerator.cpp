#include "keygen/KeyGenerator.h"

#include <array>
#include <cstdint>
#include <string>

namespace tegami {
namespace {

constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kLettersAndDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kLongCodeLength = 4;

// A uniform number below `bound`: 32 random bits, the few values above the
// largest multiple of `bound` thrown away so that no remainder is favoured.
std::uint32_t UniformBelow(std::uint32_t bound, const RandomBytes& random) {
  const std::uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
  for (;;) {
    std::array<unsigned char, 4> bytes{};
    random(bytes);
    const std::uint32_t value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                static_cast<std::uint32_t>(bytes[2]) << 16 |
                                static_cast<std::uint32_t>(bytes[3]) << 24;
    if (value < limit) return value % bound;
  }
}

char16_t RandomCharacter(std::string_view alphabet, const RandomBytes& random) {
  return static_cast<char16_t>(alphabet[UniformBelow(static_cast<std::uint32_t>(alphabet.size()), random)]);
}

}  // namespace

MessageRecord MakeRandomKey(KeyForm form, const RandomBytes& random) {
  MessageRecord key;
  key.FirstMask = static_cast<std::uint16_t>(UniformBelow(0x8000, random));
  key.SecondMask = static_cast<std::uint16_t>(UniformBelow(0x8000, random));
  if (form == KeyForm::kShipped) {
    key.MinusCode = {RandomCharacter(kLetters, random), RandomCharacter(kDigits, random)};
    std::u16string digits(kDigits.begin(), kDigits.end());
    for (std::size_t i = digits.size() - 1; i > 0; --i) {  // Fisher-Yates
      std::swap(digits[i], digits[UniformBelow(static_cast<std::uint32_t>(i + 1), random)]);
    }
    for (std::size_t digit = 0; digit < 10; ++digit) key.DigitCodes[digit] = digits.substr(digit, 1);
    return key;
  }
  // Code strings of one length are none the beginning of another as long as
  // they differ; a repeat (about one key in 10^6) is drawn again.
  std::array<std::u16string*, 11> codes{&key.MinusCode};
  for (std::size_t digit = 0; digit < 10; ++digit) codes[digit + 1] = &key.DigitCodes[digit];
  for (std::size_t i = 0; i < codes.size(); ++i) {
    bool repeated = true;
    while (repeated) {
      codes[i]->clear();
      for (std::size_t n = 0; n < kLongCodeLength; ++n) codes[i]->push_back(RandomCharacter(kLettersAndDigits, random));
      repeated = false;
      for (std::size_t j = 0; j < i; ++j) repeated = repeated || *codes[j] == *codes[i];
    }
  }
  return key;
}

}  // namespace tegami
