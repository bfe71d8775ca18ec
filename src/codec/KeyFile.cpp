#include "codec/KeyFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <optional>

#include "codec/CharacterCipher.h"
#include "codec/Sha256.h"
#include "system/FileError.h"
#include "system/NativePath.h"
#include "system/ReadOnlyFile.h"
#include "system/SettingsDirectory.h"
#include "system/SystemError.h"

namespace tegami {
namespace {

using cipher::kFirstDigitEntry;
using cipher::kKeyEntryCount;
using cipher::kMaxMask;
using cipher::kMinusCodeEntry;
using cipher::KeyEntryName;

std::string Quoted(const std::filesystem::path& path) { return "「" + path.string() + "」"; }

KeyFileError LineError(const std::filesystem::path& path, std::size_t line, const std::string& problem) {
  return KeyFileError(Quoted(path) + "の " + std::to_string(line) + " 行目: " + problem, path, line);
}

KeyFileError ReadError(const std::filesystem::path& path, const std::string& reason) {
  return KeyFileError(Quoted(path) + "を開けません（" + reason + "）", path, 0);
}

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::optional<std::size_t> EntryOfName(std::string_view name) {
  for (std::size_t entry = 0; entry < kKeyEntryCount; ++entry) {
    if (KeyEntryName(entry) == name) return entry;
  }
  return std::nullopt;
}

// A mask in hexadecimal ("0x" and up to four digits' worth) or in decimal.
std::optional<std::uint64_t> MaskValue(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (stop != text.data() + text.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) return std::uint64_t{kMaxMask} + 1;
  if (error != std::errc{}) return std::nullopt;
  return value;
}

std::string Hex(unsigned value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) text.push_back(kDigits[(value >> shift) & 0xF]);
  return text;
}

void ClearKey(MessageRecord& record) {
  record.FirstMask = 0;
  record.SecondMask = 0;
  record.MinusCode.clear();
  for (auto& code : record.DigitCodes) code.clear();
}

// The file's bytes, or nothing when there is no file at `path`.
std::optional<std::string> ReadKeyFile(const std::filesystem::path& path) {
  try {
    return ReadSmallFile(path, kMaxKeyFileSize);
  } catch (const FileMissing&) {
    return std::nullopt;
  } catch (const FileError& error) {
    // A symbolic link whose target is gone (a key kept on a drive that is not
    // mounted) is a key file that cannot be read, not a missing one: falling
    // back to the built-in key would write messages every copy can read.
    throw KeyFileError(error.what(), path, 0);
  }
}

}  // namespace

std::filesystem::path KeyFilePath() { return KeyFileInUse().value_or(KeyFileToWrite()); }

std::string DescribeKeyInUse() {
  if (const auto path = KeyFileInUse()) return "使用中の鍵: " + Quoted(*path);
  return "使用中の鍵: 組み込みの鍵（" + Quoted(KeyFileToWrite()) + "はありません）";
}

void ParseKeyFile(std::string_view text, const std::filesystem::path& path, MessageRecord& record) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());

  MessageRecord key;
  std::array<std::size_t, kKeyEntryCount> line_of{};  // 0: not seen yet
  std::size_t line = 0;
  while (!text.empty()) {
    ++line;
    // Lines end in LF, CR LF or CR alone: a file of CR-only line ends would
    // otherwise be one line, and a value would run into the next entries.
    const auto end = text.find_first_of("\r\n");
    std::string_view content = text.substr(0, end);
    std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end != std::string_view::npos && text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
    text.remove_prefix(next);
    content = Trim(content);
    if (content.empty() || content.front() == '#') continue;

    const auto equals = content.find('=');
    if (equals == std::string_view::npos) {
      throw LineError(path, line, "「名前 = 値」の形ではありません");
    }
    const std::string_view name = Trim(content.substr(0, equals));
    const std::string_view value = Trim(content.substr(equals + 1));
    const auto entry = EntryOfName(name);
    if (!entry) {
      // Not quoted: what stands there may be a value written in the wrong
      // place (a code string before the "="), or a line of junk.
      throw LineError(path, line,
                      "「=」の前が項目の名前ではありません（FirstMask, SecondMask, MinusCode, Digit0 から Digit9 "
                      "のどれかです）");
    }
    const std::string shown_name = "「" + std::string(name) + "」";
    if (line_of[*entry] != 0) {
      throw LineError(path, line, shown_name + "が二度あります（" + std::to_string(line_of[*entry]) + " 行目にも）");
    }
    line_of[*entry] = line;

    if (*entry < kMinusCodeEntry) {
      const auto mask = MaskValue(value);
      // The masks are part of the key: a message names the entry, never its value.
      if (!mask) {
        throw LineError(path, line,
                        shown_name + "の値が数ではありません（0x0000 から " + Hex(kMaxMask) +
                            " までの 16 進数か、10 進数で書きます）");
      }
      if (*mask > kMaxMask) {
        throw LineError(path, line, shown_name + "の値が大きすぎます（" + Hex(kMaxMask) + " まで）");
      }
      (*entry == cipher::kFirstMaskEntry ? key.FirstMask : key.SecondMask) = static_cast<std::uint16_t>(*mask);
    } else {
      (*entry == kMinusCodeEntry ? key.MinusCode : key.DigitCodes[*entry - kFirstDigitEntry]) = FromUtf8(value);
    }
  }

  for (std::size_t entry = 0; entry < kKeyEntryCount; ++entry) {
    if (line_of[entry] == 0) {
      throw LineError(path, std::max<std::size_t>(line, 1),
                      "ファイルが終わりましたが「" + std::string(KeyEntryName(entry)) + "」がありません");
    }
  }
  const auto problem = cipher::FindKeyProblem(key, [&](std::size_t entry) {
    return "「" + std::string(KeyEntryName(entry)) + "」（" + std::to_string(line_of[entry]) + " 行目）";
  });
  if (problem) throw LineError(path, line_of[problem->entry], problem->message);

  record.FirstMask = key.FirstMask;
  record.SecondMask = key.SecondMask;
  record.MinusCode = std::move(key.MinusCode);
  record.DigitCodes = std::move(key.DigitCodes);
}

void LoadKeyFile(const std::filesystem::path& path, MessageRecord& record) {
  const auto text = ReadKeyFile(path);
  if (!text) throw ReadError(path, DescribeSystemError(ENOENT));
  ParseKeyFile(*text, path, record);
}

void LoadProgramCodeTable(MessageRecord& record) {
  const auto path = KeyFileInUse();
  try {
    const auto text = path ? ReadKeyFile(*path) : std::nullopt;
    if (!text) {
      LoadCodeTable(record);
      return;
    }
    ParseKeyFile(*text, *path, record);
  } catch (const KeyFileError&) {
    // A record whose failure a caller overlooked must not go on to write with
    // the built-in key, nor with the key of an earlier load.
    ClearKey(record);
    throw;
  }
}

std::string FormatKeyFile(const MessageRecord& key) {
  std::string text =
      "# Tegami の鍵ファイル / Tegami key file\n"
      "#\n"
      "# この鍵で書いた手紙は、同じ鍵を持つ Tegami でしか読めません。\n"
      "# 使うには、Tegami の「オプション → 鍵…」で「鍵を読み込む…」を選び、\n"
      "# このファイルを選びます（指紋を渡してくれた人と見比べてください）。\n"
      "# 鍵は手紙とは別の安全な方法で相手に渡してください。\n"
      "# Messages written with this key can be read only by a Tegami that has the\n"
      "# same key. To use it, choose オプション → 鍵… in Tegami, then 鍵を読み込む…,\n"
      "# and pick this file (compare the fingerprint with the sender's).\n"
      "# Hand it to the other person by a safe way, never together with the messages.\n"
      "#\n"
      "# Lines starting with # are comments. Masks: 0x0000 to 0x7FFF (hex or decimal).\n"
      "# Codes: printable ASCII, all eleven different, none the beginning of another.\n";
  text += "FirstMask = " + Hex(key.FirstMask) + "\n";
  text += "SecondMask = " + Hex(key.SecondMask) + "\n";
  text += "MinusCode = " + ToUtf8(key.MinusCode) + "\n";
  for (std::size_t digit = 0; digit < 10; ++digit) {
    text += std::string(KeyEntryName(kFirstDigitEntry + digit)) + " = " + ToUtf8(key.DigitCodes[digit]) + "\n";
  }
  return text;
}

std::string KeyFingerprint(const MessageRecord& key) {
  // A line per entry, "NAME=VALUE": the code strings are printable ASCII
  // without line ends, so no two keys have the same content.
  std::string content = "Tegami key\n";
  content += "FirstMask=" + Hex(key.FirstMask) + "\n";
  content += "SecondMask=" + Hex(key.SecondMask) + "\n";
  content += "MinusCode=" + ToUtf8(key.MinusCode) + "\n";
  for (std::size_t digit = 0; digit < 10; ++digit) {
    content += std::string(KeyEntryName(kFirstDigitEntry + digit)) + "=" + ToUtf8(key.DigitCodes[digit]) + "\n";
  }
  const Sha256Digest digest = Sha256(content);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string fingerprint;
  for (std::size_t i = 0; i < 8; ++i) {
    if (i > 0 && i % 2 == 0) fingerprint.push_back('-');
    fingerprint.push_back(kDigits[digest[i] >> 4]);
    fingerprint.push_back(kDigits[digest[i] & 0xF]);
  }
  return fingerprint;
}

bool SameKey(const MessageRecord& a, const MessageRecord& b) {
  return a.FirstMask == b.FirstMask && a.SecondMask == b.SecondMask && a.MinusCode == b.MinusCode &&
         a.DigitCodes == b.DigitCodes;
}

}  // namespace tegami
