/*
 * Walks the input from the front: each round tries to decode one UTF-8 sequence, copies it whole
 * or escapes its bytes, then drops it from the view. At least one byte goes each round, so the
 * loop ends on any input.
 */
#include "system/ShownText.h"

namespace tegami {
namespace {

// The length of the UTF-8 sequence at the start of `bytes` and its code
// point, or 0 when the bytes there are no valid sequence.
std::size_t Utf8Sequence(std::string_view bytes, char32_t& code_point) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) length = 2;
  else if ((lead & 0xF0) == 0xE0) length = 3;
  else if ((lead & 0xF8) == 0xF0) length = 4;
  if (length == 0 || bytes.size() < length) return 0;
  // Keeps the lead byte's payload bits: C3 A9 has length 2, so the mask is 0x1F and the value 3,
  // then 3 << 6 | 0x29 = 0xE9.
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  // Indexed by length, to refuse overlong forms: C0 AF would give 0x2F, below 0x80.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  code_point = value;
  return length;
}

void AppendEscaped(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  switch (byte) {
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    case '\n': out += "\\n"; return;
    default: break;
  }
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

}  // namespace

std::string ShownText(std::string_view bytes, std::size_t max_characters) {
  std::string out;
  std::size_t characters = 0;
  while (!bytes.empty()) {
    // Tested only while bytes remain, so text of exactly max_characters gets no "…".
    if (characters == max_characters) {
      out += "…";
      break;
    }
    char32_t code_point = 0;
    const std::size_t length = Utf8Sequence(bytes, code_point);
    const bool control = code_point < 0x20 || code_point == 0x7F || (code_point >= 0x80 && code_point < 0xA0);
    if (length == 0 || control) {
      // A byte that does not decode is taken alone, so that decoding resumes at the next one. A
      // control character is escaped whole: U+0085 becomes \xC2\x85 but counts once.
      const std::size_t raw = length == 0 ? 1 : length;
      for (std::size_t i = 0; i < raw; ++i) AppendEscaped(out, static_cast<unsigned char>(bytes[i]));
      bytes.remove_prefix(raw);
    } else {
      out.append(bytes.substr(0, length));
      bytes.remove_prefix(length);
    }
    ++characters;
  }
  return out;
}

}  // namespace tegami
