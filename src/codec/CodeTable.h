#pragma once

// The built-in key of the cipher: the two masks and the eleven code strings
// that every copy of the program uses when no key file is installed. Files
// written with it can be read by every copy, so these values must never change:
// a change would make every earlier message file unreadable.
//
// Shipped form: the minus code is a letter followed by a digit, the digit codes
// are the ten digits in a permuted order, both masks are below 0x8000.

#include <array>
#include <cstdint>
#include <string_view>

namespace tegami {

inline constexpr std::uint16_t kBuiltInFirstMask = 0x3A6C;
inline constexpr std::uint16_t kBuiltInSecondMask = 0x1597;
inline constexpr std::u16string_view kBuiltInMinusCode = u"Q4";
// Indexed by the digit: the code string of 0 is "7", of 1 is "2", and so on.
inline constexpr std::array<std::u16string_view, 10> kBuiltInDigitCodes = {
    u"7", u"2", u"9", u"0", u"5", u"3", u"8", u"1", u"6", u"4"};

}  // namespace tegami
