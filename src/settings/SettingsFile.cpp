/*
 * Reads and writes a small text file of two numbers and converts number texts for both the file
 * and the dialog. Reading loads the whole file, skips a byte order mark and lets ReadItem move one
 * shared position through the contents, first for TimeStampDelay and then for StaffScrollDelay.
 * Each item goes through ConvertSpeedText, so the file accepts the same number forms as the boxes.
 * Writing formats both values and replaces the file in one step.
 */
#include "settings/SettingsFile.h"

#include <limits>

#include "system/FileError.h"
#include "system/FileReplace.h"
#include "system/ReadOnlyFile.h"
#include "system/SettingsDirectory.h"
#include "system/ShownText.h"

namespace tegami {
namespace {

// Kept in 64 bits so that values just outside the 32-bit range can be held and compared without
// overflow.
constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
// Any whole part beyond this is out of range whatever the fraction.
constexpr std::int64_t kWholePartCap = kHighest + 2;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::string Quoted(const std::filesystem::path& path) { return "「" + path.string() + "」"; }

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& reason) {
  throw SettingsFileError(Quoted(path) + "を読めません（" + reason + "）", path);
}

// Turns the errors of the file layer into the SettingsFile types, which is how callers tell a
// missing file, which may be created, from one that must be left alone.
std::string ReadWholeFile(const std::filesystem::path& path) {
  try {
    return ReadSmallFile(path, kMaxSettingsFileSize);
  } catch (const FileMissing&) {
    throw SettingsFileMissing(Quoted(path) + "がありません", path);
  } catch (const LinkTargetMissing& error) {
    throw SettingsFileDanglingLink(error.what(), path);
  } catch (const FileError& error) {
    // A FIFO, a device, a folder, a file too long: a file that cannot be
    // read, never a wait and never a missing file.
    throw SettingsFileError(error.what(), path);
  }
}

bool EndsItem(char c) { return c == ' ' || c == ',' || c == '\r' || c == '\n'; }

// Leaves `at` where the next item may start: in "100,50" the first call returns 100 with `at` at
// 4, the second returns 50. Only one comma is passed over, so "100,,50" has an empty second item
// and fails. A tab ends no item.
std::int32_t ReadItem(const std::filesystem::path& path, std::string_view contents, std::size_t& at,
                      const char* which) {
  while (at < contents.size() && (contents[at] == ' ' || contents[at] == '\r' || contents[at] == '\n')) ++at;
  if (at >= contents.size()) Fail(path, std::string("ファイルが") + which + "の値の前で終わっています");
  const std::size_t start = at;
  while (at < contents.size() && !EndsItem(contents[at])) ++at;
  const std::string_view item = contents.substr(start, at - start);
  // Widens byte by byte without decoding. That is enough because a byte outside ASCII never
  // becomes a digit, a sign or a point, so such an item is refused.
  std::u16string text(item.begin(), item.end());
  const auto value = ConvertSpeedText(text);
  if (!value) {
    const std::string shown = ShownText(item, 24);
    Fail(path, std::string(which) + "の値「" + shown + "」が -2147483648 から 2147483647 までの数ではありません");
  }
  while (at < contents.size() && contents[at] == ' ') ++at;
  if (at < contents.size() && contents[at] == ',') ++at;
  return *value;
}

void AppendLine(std::string& text, std::int32_t value) {
  // Widened before the sign is changed: -2147483648 has no positive counterpart in 32 bits.
  const std::int64_t wide = value;
  text += wide < 0 ? '-' : ' ';
  text += std::to_string(wide < 0 ? -wide : wide);
  text += " \r\n";
}

}  // namespace

std::filesystem::path SettingsFilePath() { return SettingsFileInUse().value_or(SettingsFileToWrite()); }

void ReadProgramSettings(SpeedSettings& into) {
  const auto path = SettingsFileInUse();
  if (!path) {
    const std::filesystem::path created = SettingsFileToWrite();
    throw SettingsFileMissing(Quoted(created) + "がありません", created);
  }
  ReadSettingsFile(*path, into);
}

void WriteProgramSettings(const SpeedSettings& settings) {
  // The folder has to exist before the file can be put into it.
  MakeSettingsDirectory();
  WriteSettingsFile(SettingsFileToWrite(), settings);
}

void ReadSettingsFile(const std::filesystem::path& path, SpeedSettings& into) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const std::string contents = ReadWholeFile(path);
  std::size_t at = contents.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  into.TimeStampDelay = ReadItem(path, contents, at, "1番目");
  into.StaffScrollDelay = ReadItem(path, contents, at, "2番目");
}

std::string FormatSettingsFile(const SpeedSettings& settings) {
  std::string text;
  AppendLine(text, settings.TimeStampDelay);
  AppendLine(text, settings.StaffScrollDelay);
  return text;
}

void WriteSettingsFile(const std::filesystem::path& path, const SpeedSettings& settings) {
  ReplaceFileAtomically(path, FormatSettingsFile(settings));
}

std::optional<std::int32_t> ConvertSpeedText(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);

  bool negative = false;
  // Takes one sign at most; in "+-5" the minus is left over, is no digit, and the text is refused.
  if (!text.empty() && (text.front() == u'+' || text.front() == u'-')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  std::int64_t whole = 0;
  std::size_t digits = 0;
  std::size_t at = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at, ++digits) {
    // Stops growing at 2147483649, so a digit string of any length cannot overflow. The cap is out
    // of range with either sign, and rounding only moves it further out.
    whole = std::min(whole * 10 + (text[at] - u'0'), kWholePartCap);
  }
  // The fraction only decides the rounding: below, at or above one half.
  enum class Half { Below, Exactly, Above } half = Half::Below;
  if (at < text.size() && text[at] == u'.') {
    ++at;
    const std::size_t first = at;
    bool rest_nonzero = false;
    for (; at < text.size() && IsDigit(text[at]); ++at, ++digits) {
      // Digits after the first matter only when that one is 5: 2.50 is an exact half, 2.501 lies
      // above it.
      if (at > first && text[at] != u'0') rest_nonzero = true;
    }
    if (at > first) {
      const char16_t lead = text[first];
      if (lead > u'5' || (lead == u'5' && rest_nonzero)) {
        half = Half::Above;
      } else if (lead == u'5') {
        half = Half::Exactly;
      }
    }
  }
  // Digits on either side of the point count, so "." alone is refused while "3." and ".5" pass.
  // Anything left over, as in "1e3" or "1.2.3", is refused too.
  if (digits == 0 || at != text.size()) return std::nullopt;

  // Rounds the magnitude before the sign is applied, and the range is checked last. 2147483647.5
  // becomes 2147483648 and is refused, while -2147483647.5 becomes -2147483648 and is accepted.
  if (half == Half::Above || (half == Half::Exactly && whole % 2 != 0)) ++whole;
  const std::int64_t value = negative ? -whole : whole;
  if (value < kLowest || value > kHighest) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace tegami
