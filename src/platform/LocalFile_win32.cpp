/*
 * Turns a local file URL into a wide path with backslash separators.
 */
#include "platform/LocalFile.h"

#include <QDir>
#include <string>

namespace tegami {

std::filesystem::path LocalFilePath(const QUrl& url) {
  return std::filesystem::path(QDir::toNativeSeparators(url.toLocalFile()).toStdWString());
}

}  // namespace tegami
