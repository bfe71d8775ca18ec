#include "platform/FontHinting.h"

namespace tegami {

// Windows draws "ＭＳ 明朝" at 9 points from the bitmaps the font carries for
// that size; hinting is left to the system as for every other font.
QFont::HintingPreference MinchoHinting() { return QFont::PreferDefaultHinting; }

}  // namespace tegami
