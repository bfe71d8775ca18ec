#include "platform/CodePage932.h"

#include <iconv.h>

#include <array>
#include <bitset>
#include <memory>
#include <stdexcept>

namespace tegami {
namespace {

constexpr char16_t kReplacementCharacter = u'\uFFFD';
constexpr std::uint16_t kQuestionMark = u'?';

bool IsLeadByte(unsigned byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }
bool IsTrailByte(unsigned byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

// One iconv conversion descriptor, closed when it goes.
class Converter {
 public:
  Converter(const char* to, const char* from) : descriptor_(::iconv_open(to, from)) {
    if (descriptor_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error("コードページ 932 の変換が使えません（iconv に CP932 がありません）");
    }
  }
  ~Converter() { ::iconv_close(descriptor_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts all of `input` into `output`; returns the number of bytes
  // written, or nothing when the input is not convertible as a whole.
  std::optional<std::size_t> Convert(const unsigned char* input, std::size_t input_size, unsigned char* output,
                                     std::size_t output_size) {
    ::iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state for every character
    char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(input));
    char* out = reinterpret_cast<char*>(output);
    std::size_t in_left = input_size;
    std::size_t out_left = output_size;
    if (::iconv(descriptor_, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) || in_left != 0) {
      return std::nullopt;
    }
    return output_size - out_left;
  }

 private:
  iconv_t descriptor_;
};

// Both directions for every possible unit and code: 2 × 64 Ki entries, built
// with one iconv call per unit and per code at the first use. Asking iconv for
// each character on every call would cost far more than the cipher itself.
struct Tables {
  std::array<std::uint16_t, 0x10000> code_of_unit{};
  std::bitset<0x10000> unit_has_code;
  std::array<char16_t, 0x10000> unit_of_code;  // U+FFFD where code_is_character is false
  std::bitset<0x10000> code_is_character;
  std::bitset<0x10000> survives_round_trip;
};

std::unique_ptr<const Tables> BuildTables() {
  auto tables = std::make_unique<Tables>();
  tables->unit_of_code.fill(kReplacementCharacter);
  // UTF-16LE spelt out byte by byte, so that the host's byte order does not matter.
  Converter decoder("UTF-16LE", "CP932");
  auto decode = [&](std::uint16_t code) {
    unsigned char bytes[2];
    std::size_t size = 0;
    if (code > 0xFF) bytes[size++] = static_cast<unsigned char>(code >> 8);
    bytes[size++] = static_cast<unsigned char>(code & 0xFF);
    unsigned char unit[8];
    const auto written = decoder.Convert(bytes, size, unit, sizeof unit);
    if (!written || *written != 2) return;  // no character, or more than one
    tables->unit_of_code[code] = static_cast<char16_t>(unit[0] | (unit[1] << 8));
    tables->code_is_character[code] = true;
  };
  for (unsigned code = 0; code <= 0xFF; ++code) decode(static_cast<std::uint16_t>(code));
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLeadByte(lead)) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (IsTrailByte(trail)) decode(static_cast<std::uint16_t>(lead << 8 | trail));
    }
  }

  Converter encoder("CP932", "UTF-16LE");
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) continue;  // half a surrogate pair: no code of its own
    const unsigned char utf16[2] = {static_cast<unsigned char>(unit & 0xFF), static_cast<unsigned char>(unit >> 8)};
    unsigned char bytes[8];
    const auto written = encoder.Convert(utf16, 2, bytes, sizeof bytes);
    if (!written || *written == 0 || *written > 2) continue;
    const std::uint16_t code = *written == 1 ? bytes[0] : static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
    tables->code_of_unit[unit] = code;
    tables->unit_has_code[unit] = true;
    tables->survives_round_trip[unit] = tables->code_is_character[code] && tables->unit_of_code[code] == unit;
  }
  return tables;
}

const Tables& GetTables() {
  static const std::unique_ptr<const Tables> tables = BuildTables();
  return *tables;
}

}  // namespace

std::optional<std::uint16_t> CodePage932Code(char16_t character) {
  const Tables& tables = GetTables();
  if (!tables.unit_has_code[character]) return std::nullopt;
  return tables.code_of_unit[character];
}

std::optional<char16_t> CodePage932Character(std::uint16_t code) {
  const Tables& tables = GetTables();
  if (!tables.code_is_character[code]) return std::nullopt;
  return tables.unit_of_code[code];
}

const std::array<char16_t, 0x10000>& CodePage932CharacterTable() { return GetTables().unit_of_code; }

bool CanEncodeInCodePage932(char16_t character) { return GetTables().survives_round_trip[character]; }

std::string ToCodePage932(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (const char16_t unit : text) {
    const std::uint16_t code = CodePage932Code(unit).value_or(kQuestionMark);
    if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
    bytes.push_back(static_cast<char>(code & 0xFF));
  }
  return bytes;
}

std::u16string FromCodePage932(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned byte = static_cast<unsigned char>(bytes[i]);
    if (IsLeadByte(byte) && i + 1 < bytes.size() && IsTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
      const auto code = static_cast<std::uint16_t>(byte << 8 | static_cast<unsigned char>(bytes[++i]));
      text.push_back(CodePage932Character(code).value_or(kReplacementCharacter));
    } else {
      text.push_back(CodePage932Character(static_cast<std::uint16_t>(byte)).value_or(kReplacementCharacter));
    }
  }
  return text;
}

}  // namespace tegami
