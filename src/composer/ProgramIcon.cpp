#include "composer/ProgramIcon.h"

#include <QString>

namespace tegami {

QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : {16, 32, 48, 256}) {
    icon.addFile(QStringLiteral(":/tegami/tegami-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace tegami
