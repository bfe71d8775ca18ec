#pragma once

#include <QIcon>

namespace tegami {

// The program's icon, a sealed letter (resources/tegami.svg), from the PNG
// renderings of it that are compiled into the composer library.
QIcon ProgramIcon();

}  // namespace tegami
