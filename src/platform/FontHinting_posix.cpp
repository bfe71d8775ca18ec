#include "platform/FontHinting.h"

namespace tegami {

// FreeType draws the stand-in (IPA Mincho, mostly) from its outlines. Hinted,
// it runs the font's own hinting program for every glyph, some 200,000
// instructions each, and brings in about 1.5 MiB more of the font's file,
// for one line of 9-point text in the main window's footer: more than the
// rest of that window's start costs beyond a bare Qt program. The outlines of
// Japanese characters read as well unhinted at that size (the Noto CJK fonts
// ship with no hinting at all), so the footer goes without.
QFont::HintingPreference MinchoHinting() { return QFont::PreferNoHinting; }

}  // namespace tegami
