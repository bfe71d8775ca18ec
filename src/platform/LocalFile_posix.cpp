#include "platform/LocalFile.h"

#include <QByteArray>
#include <string>

namespace tegami {

std::filesystem::path LocalFilePath(const QUrl& url) {
  QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  // A file on another machine, as QUrl::toLocalFile gives it.
  if (const QString host = url.host(); !host.isEmpty()) bytes.prepend("//" + host.toUtf8());
  return std::filesystem::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace tegami
