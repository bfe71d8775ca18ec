#pragma once

#include <QIcon>

namespace tegami {

// The program's icon, a sealed letter (resources/tegami.svg), from the PNG
// renderings of it that are compiled into the composer library. Every call
// answers the same icon, which decodes a rendering only when a pixmap of its
// size is first asked for. Needs the application.
QIcon ProgramIcon();

}  // namespace tegami
