/*
 * Converts between UTF-16 text and paths by way of UTF-8, decoding each character to a code point
 * and encoding it again. ToUtf8 and FromUtf8 refuse no input: what cannot be decoded becomes
 * U+FFFD, so a round trip may not give back the original. NativePath and PathText add the step
 * between char and char8_t bytes.
 */
#include "system/NativePath.h"

namespace tegami {

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Each half carries 10 bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    char32_t c = 0xFFFD;
    std::size_t length = 1;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      length = 2;
    } else if ((b & 0xF0) == 0xE0) {
      length = 3;
    } else if ((b & 0xF8) == 0xF0) {
      length = 4;
    }
    // A lead byte only promises a length; c stays U+FFFD until the whole sequence has passed the
    // checks.
    if (length > 1) {
      if (i + length > text.size()) {
        length = 1;
      } else {
        // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3
        // and 4.
        char32_t value = b & (0x7F >> length);
        bool valid = true;
        for (std::size_t k = 1; k < length; ++k) {
          const auto t = static_cast<unsigned char>(text[i + k]);
          if ((t & 0xC0) != 0x80) {
            valid = false;
            break;
          }
          value = (value << 6) | (t & 0x3F);
        }
        // Indexed by length, this refuses overlong forms: C0 80 decodes to 0, below the 0x80 that
        // two bytes must reach.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && value >= kSmallest[length] && value <= 0x10FFFF &&
            !(value >= 0xD800 && value <= 0xDFFF)) {
          c = value;
        } else {
          // Skips the lead byte alone, so that valid bytes after it survive: E3 41 42 becomes
          // U+FFFD, A, B.
          length = 1;
        }
      }
    }
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += length;
  }
  return out;
}

// Through char8_t text: a path made from it is UTF-8 on every system, where a
// path made from char text would be in Windows' ANSI code page.
std::filesystem::path NativePath(std::u16string_view path) {
  const std::string utf8 = ToUtf8(path);
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::u16string PathText(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return FromUtf8(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

}  // namespace tegami
