#pragma once

#include <QUrl>
#include <filesystem>

namespace tegami {

// The system's own path of the file that a local file URL (a drop's) names:
// on Linux the very bytes of the name, percent-decoded from the URL, whatever
// they are (Qt's text of such a name has U+FFFD in place of what is no valid
// UTF-8, and then names another file); on Windows the wide name. Nothing of
// the path is cleaned: "." and ".." stay for the system to resolve.
std::filesystem::path LocalFilePath(const QUrl& url);

}  // namespace tegami
