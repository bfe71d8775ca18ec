#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tegami {

// Where the settings file 「設定」 and the key file 「鍵」 are read and written.
//
// Two folders can hold them: the program's folder P (ProgramDirectory()) and
// the user's configuration folder C (SetUserConfigDirectory; ~/.config/tegami
// on Linux, %LOCALAPPDATA%\tegami on Windows).
//
// - P alone, for reading and writing, when this user can create files in P
//   and the program is no system-wide install (kSystemWideInstallMarker): a
//   portable copy, a build folder, an install under the user's home. Also
//   whenever no C is set.
// - Otherwise (a system-wide install, for root too; a folder on a read-only
//   medium, or one without a free inode) every write goes to C. A file is
//   read from C when something stands at its name there, otherwise from P
//   when something stands there: an administrator's 設定 or a group's 鍵 put
//   beside a shared copy serves every user until the user saves a file of
//   their own. A C that is not a folder holds no file.
//
// Asked afresh at each call; nothing here creates or changes a file, except
// MakeSettingsDirectory.

// The names of the two files in either folder.
inline constexpr std::u16string_view kSettingsFileName = u"設定";
inline constexpr std::u16string_view kKeyFileName = u"鍵";

// The folder that writes go to: P or C, as above.
std::filesystem::path SettingsDirectory();

// The settings file to read, or nothing when no settings file stands in
// either folder (then SettingsFileToWrite is where the defaults go).
std::optional<std::filesystem::path> SettingsFileInUse();
// SettingsDirectory() / 設定.
std::filesystem::path SettingsFileToWrite();

// The key file to read, or nothing when no key file stands in either folder:
// then the built-in key is in use.
std::optional<std::filesystem::path> KeyFileInUse();
// SettingsDirectory() / 鍵: where a key taken up by the user is to be saved.
// Call MakeSettingsDirectory before writing there.
std::filesystem::path KeyFileToWrite();

// Makes C, for its owner only (it may come to hold a key), when writes go
// there and it is missing. A folder that cannot be made shows up when the
// file is written, with its path and the reason.
void MakeSettingsDirectory();

// The user's configuration folder for Tegami (on Linux ~/.config/tegami).
// The window layer sets it when the program starts (see Application.h); an
// empty path, the start-up value, keeps both files in P.
void SetUserConfigDirectory(const std::filesystem::path& folder);

// The file that an install for all users (the Debian package, an install into
// /usr, /usr/local or /opt) puts beside the program: while it is there, the
// program never writes into its own folder, whoever runs it.
inline constexpr std::u16string_view kSystemWideInstallMarker = u"system-wide-install";

}  // namespace tegami
