#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tegami {

// The two playback delays in milliseconds. No range is enforced: zero and
// negative values are kept like any other.
struct SpeedSettings {
  std::int32_t TimeStampDelay = 100;    // per step of the typewriter display
  std::int32_t StaffScrollDelay = 50;   // per frame of the staff roll
};

// The settings file could not be read: it cannot be opened or read, it ends
// before the second value, or a value is not a number in the 32-bit range.
// The message is Japanese and names the file and the reason.
class SettingsFileError : public std::runtime_error {
 public:
  SettingsFileError(const std::string& message, std::filesystem::path path)
      : std::runtime_error(message), path_(std::move(path)) {}
  const std::filesystem::path& path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
};

// The one expected failure: there is no settings file.
class SettingsFileMissing : public SettingsFileError {
 public:
  using SettingsFileError::SettingsFileError;
};

// The settings file is a symbolic link whose target is gone: not a missing
// file (nothing may be created over the link), but no values either.
class SettingsFileDanglingLink : public SettingsFileError {
 public:
  using SettingsFileError::SettingsFileError;
};

// The settings file in use (SettingsFileInUse of system/SettingsDirectory.h:
// beside the program, or in the user's configuration folder), or, when none
// stands in either folder, the one that would be created.
std::filesystem::path SettingsFilePath();

// Reads the settings file in use into `into`, as ReadSettingsFile does.
// Throws SettingsFileMissing (naming SettingsFileToWrite()) when no settings
// file stands in either folder, and otherwise as ReadSettingsFile.
void ReadProgramSettings(SpeedSettings& into);

// Writes the settings where writes go (SettingsFileToWrite()), making the
// user's configuration folder when it is missing; throws FileError.
void WriteProgramSettings(const SpeedSettings& settings);

// The file, as FormatSettingsFile writes it: two lines, TimeStampDelay then
// StaffScrollDelay, each a sign position (blank or '-'), the digits, a blank
// and CR LF. The defaults give the 13 bytes " 100 \r\n 50 \r\n".
//
// A UTF-8 byte order mark at the start (as some editors write) is passed over.
// Reading rule: the two values are read in order, each as one item. Before an
// item, blanks, CR and LF are skipped; the file must not end there. An item
// ends at a blank, a comma, a CR, an LF or the end of the file; blanks and one
// comma after it are passed over. An item is read by ConvertSpeedText.
//
// Only a regular file of at most kMaxSettingsFileSize bytes is read, and it is
// opened without waiting: a FIFO, a device, a folder or a longer file is a
// file that cannot be read. A symbolic link is followed; one whose target is
// gone is a file that cannot be read, not a missing one.
//
// Each value goes into `into` as soon as it is read, so a failure at the
// second leaves the first read. Throws SettingsFileMissing when nothing is at
// `path`, SettingsFileDanglingLink for a link whose target is gone,
// SettingsFileError on every other failure.
void ReadSettingsFile(const std::filesystem::path& path, SpeedSettings& into);

// The longest settings file that is read; the file as written has 13 to 28
// bytes.
inline constexpr std::size_t kMaxSettingsFileSize = 64 * 1024;

std::string FormatSettingsFile(const SpeedSettings& settings);

// Replaces the file atomically with FormatSettingsFile(settings); throws
// FileError and then leaves the earlier file as it was.
void WriteSettingsFile(const std::filesystem::path& path, const SpeedSettings& settings);

// A delay typed by the user or read from the file: a decimal number with an
// optional sign ('+' or '-') and an optional fractional part ("7", "-5",
// "2.5", ".5", "3."), with blanks (space, tab) before and after it ignored.
// A fraction is rounded to the nearest whole number, an exact half to the
// even neighbour (2.5 gives 2, 3.5 gives 4, -2.5 gives -2). Empty when the
// text is no such number or the result lies outside the signed 32-bit range.
std::optional<std::int32_t> ConvertSpeedText(std::u16string_view text);

}  // namespace tegami
