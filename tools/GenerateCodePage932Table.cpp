// Writes src/system/CodePage932Table.inc: the code page 932 mapping that
// Tegami embeds, so that every system maps every code alike. The mapping is
// glibc's iconv "CP932", read code by code and unit by unit; look-alikes are
// kept as glibc writes them (U+301C WAVE DASH as the code of U+FF5E, U+00A5 as
// "\"). Needs a glibc system:
//   scripts/generate-cp932-table.sh
#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

bool IsLeadByte(unsigned byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }
bool IsTrailByte(unsigned byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

class Converter {
 public:
  Converter(const char* to, const char* from) : descriptor_(::iconv_open(to, from)) {
    if (descriptor_ == reinterpret_cast<iconv_t>(-1)) {
      std::fprintf(stderr, "iconv has no conversion from %s to %s\n", from, to);
      std::exit(1);
    }
  }
  ~Converter() { ::iconv_close(descriptor_); }

  // The bytes of the whole input converted, or nothing.
  std::optional<std::string> Convert(const std::string& input) {
    ::iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
    std::string output(16, '\0');
    char* in = const_cast<char*>(input.data());
    char* out = output.data();
    std::size_t in_left = input.size();
    std::size_t out_left = output.size();
    if (::iconv(descriptor_, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) || in_left != 0) {
      return std::nullopt;
    }
    output.resize(output.size() - out_left);
    return output;
  }

 private:
  iconv_t descriptor_;
};

}  // namespace

int main() {
  // Decoding: the one UTF-16 unit of every code that is a character.
  std::array<std::optional<char16_t>, 0x10000> unit_of_code;
  Converter decoder("UTF-16LE", "CP932");
  auto decode = [&](unsigned code) {
    std::string bytes;
    if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
    bytes.push_back(static_cast<char>(code & 0xFF));
    const auto unit = decoder.Convert(bytes);
    if (!unit || unit->size() != 2) return;  // no character, or more than one unit
    unit_of_code[code] = static_cast<char16_t>(static_cast<unsigned char>((*unit)[0]) |
                                               static_cast<unsigned char>((*unit)[1]) << 8);
  };
  for (unsigned code = 0; code <= 0xFF; ++code) decode(code);
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLeadByte(lead)) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (IsTrailByte(trail)) decode(lead << 8 | trail);
    }
  }

  // Encoding: the code of every unit that has one (halves of surrogate pairs
  // have none of their own).
  std::array<std::optional<std::uint16_t>, 0x10000> code_of_unit;
  Converter encoder("CP932", "UTF-16LE");
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) continue;
    const auto bytes = encoder.Convert({static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)});
    if (!bytes || bytes->empty() || bytes->size() > 2) continue;
    const auto first = static_cast<unsigned char>((*bytes)[0]);
    code_of_unit[unit] = bytes->size() == 1 ? first
                                            : static_cast<std::uint16_t>(first << 8 | static_cast<unsigned char>((*bytes)[1]));
  }

  // The table stores decoding as runs of consecutive codes, and encoding as
  // what differs from "the lowest code that reads back as the unit".
  struct Run {
    unsigned first, count;
  };
  std::vector<Run> runs;
  std::vector<char16_t> units;
  std::array<std::optional<std::uint16_t>, 0x10000> lowest_code;
  for (unsigned code = 0; code <= 0xFFFF; ++code) {
    if (!unit_of_code[code]) continue;
    if (runs.empty() || runs.back().first + runs.back().count != code) runs.push_back({code, 0});
    ++runs.back().count;
    units.push_back(*unit_of_code[code]);
    if (!lowest_code[*unit_of_code[code]]) lowest_code[*unit_of_code[code]] = static_cast<std::uint16_t>(code);
  }
  std::vector<std::pair<char16_t, std::uint16_t>> other_codes;
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    if (code_of_unit[unit] == lowest_code[unit]) continue;
    if (!code_of_unit[unit]) {
      // The table has no way to say this; glibc's CP932 writes every character it reads.
      std::fprintf(stderr, "U+%04X is read from code 0x%04X but has no code of its own\n", unit, *lowest_code[unit]);
      return 1;
    }
    other_codes.emplace_back(static_cast<char16_t>(unit), *code_of_unit[unit]);
  }

  auto print_list = [](const auto& items, auto&& print_item) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      std::printf(i % 8 == 0 ? "    " : " ");
      print_item(items[i]);
      std::printf(",%s", i % 8 == 7 || i + 1 == items.size() ? "\n" : "");
    }
  };
  std::printf(
      "// Code page 932 as Tegami maps it, generated from glibc's iconv \"CP932\" by\n"
      "// tools/GenerateCodePage932Table.cpp. Do not edit; regenerate with\n"
      "//   scripts/generate-cp932-table.sh\n"
      "// Included by CodePage932.cpp only.\n\n");
  std::printf("// The codes that are characters, as runs of consecutive codes.\n");
  std::printf("inline constexpr CodeRun kCharacterRuns[] = {\n");
  print_list(runs, [](const Run& run) { std::printf("{0x%04X, %u}", run.first, run.count); });
  std::printf("};\n\n// The character of each of those codes, run after run.\n");
  std::printf("inline constexpr char16_t kCharactersOfRuns[] = {\n");
  print_list(units, [](char16_t unit) { std::printf("0x%04X", static_cast<unsigned>(unit)); });
  std::printf(
      "};\n\n// Characters written with a code other than the lowest that reads back as\n"
      "// them, or with the code of a look-alike.\n");
  std::printf("inline constexpr UnitCode kOtherCodes[] = {\n");
  print_list(other_codes, [](const auto& pair) {
    std::printf("{0x%04X, 0x%04X}", static_cast<unsigned>(pair.first), static_cast<unsigned>(pair.second));
  });
  std::printf("};\n");
  return 0;
}
