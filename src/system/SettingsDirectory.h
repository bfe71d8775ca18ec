#pragma once

#include <filesystem>

namespace tegami {

// The folder of the settings file 「設定」 and of the key file 「鍵」.
//
// The program's folder (ProgramDirectory()) when this user can create files
// in it: a portable copy, a build folder or an install under the user's home.
// Otherwise (a system-wide install, a read-only medium) the user's own
// configuration folder set by SetUserConfigDirectory, which is created, for
// the owner only, when it is missing. With no configuration folder set, the
// program's folder, writable or not. Asked afresh at each call.
std::filesystem::path SettingsDirectory();

// The user's configuration folder for Tegami (on Linux ~/.config/tegami).
// The window layer sets it when the program starts (see Application.h); an
// empty path, the start-up value, turns the fallback off.
void SetUserConfigDirectory(const std::filesystem::path& folder);

// Whether this process can create a file in `folder` now: a trial folder is
// made there and removed again, so that permissions, access control lists and
// read-only mounts all answer as they would for the real file.
bool CanCreateFilesIn(const std::filesystem::path& folder);

}  // namespace tegami
