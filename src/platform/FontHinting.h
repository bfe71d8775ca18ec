#pragma once

#include <QFont>

namespace tegami {

// How the footer's "ＭＳ 明朝" stand-in is hinted on this system (Fonts.cpp).
QFont::HintingPreference MinchoHinting();

}  // namespace tegami
