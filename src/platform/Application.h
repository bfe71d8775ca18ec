#pragma once

#include <filesystem>

class QApplication;

namespace tegami {

// Readies the application before the first window: the font substitutions of
// Fonts.h, Qt's own Japanese texts for its dialogs whatever the locale, and
// SIGXFSZ ignored so that a file size limit makes a write fail with EFBIG
// instead of ending the program. The program's icon is the caller's.
void PrepareApplication(QApplication& application);

// The user's configuration folder for Tegami as the desktop names it
// (QStandardPaths::AppConfigLocation: ~/.config/tegami on Linux, following
// XDG_CONFIG_HOME); empty when the system gives none. The program hands it to
// SetUserConfigDirectory when it starts.
std::filesystem::path UserConfigDirectoryOfDesktop();

}  // namespace tegami
