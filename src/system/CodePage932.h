#pragma once

// Code page 932 (Windows' Shift-JIS), the code page in which message files
// store their characters and dialog texts meet the system.
//
// A character's code is one number: 0-255 for a single-byte character, lead
// byte × 256 + trail byte for a double-byte one (every lead byte is 0x81 or
// above, so double-byte codes are 0x8140 and above). The mapping is glibc's
// "CP932", embedded as a generated table (CodePage932Table.inc), so that every
// system maps every code alike; the lookup tables are built from it once, at
// the first call, and shared by every thread. Nothing here throws.

#include <array>
#include <cstdint>
#include <optional>

namespace tegami {

// The code of one UTF-16 unit, or nothing when code page 932 has no character
// for it (each half of a surrogate pair included). A few characters have a
// code that reads back as a look-alike (U+301C WAVE DASH is written as the code
// of U+FF5E FULLWIDTH TILDE, U+00A5 YEN SIGN as the code of "\"), as Windows
// writes them; CanEncodeInCodePage932 is false for those.
std::optional<std::uint16_t> CodePage932Code(char16_t character);

// The UTF-16 unit of a code, or nothing when the code is no character of code
// page 932 (a byte such as 0x80 or 0xA0, a lone lead byte, a pair whose trail
// byte does not belong to its lead byte, a code from 0x100 to 0x8100...).
std::optional<char16_t> CodePage932Character(std::uint16_t code);

// CodePage932Character for every code at once, U+FFFD (REPLACEMENT CHARACTER)
// where a code is no character: for loops that decode many codes.
const std::array<char16_t, 0x10000>& CodePage932CharacterTable();

// True when the character survives the round trip: it has a code, and that
// code reads back as the same character. The composer warns about the others,
// which a message file carries as "?" or as a look-alike.
bool CanEncodeInCodePage932(char16_t character);

}  // namespace tegami
