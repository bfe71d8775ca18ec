#pragma once

#include <QFont>

class QApplication;

namespace tegami {

// The two fonts the windows name, 9 point: "ＭＳ ゴシック" and "ＭＳ 明朝"
// where they are installed, else the first installed of their stand-ins (IPA
// fonts first, then Noto CJK JP), so Japanese text renders where the named
// fonts are absent. The family is chosen once, at the first call, which needs
// the application.
QFont GothicFont();
QFont MinchoFont();

// Called by PrepareApplication(): the same stand-ins for a font that names
// one of the two families itself.
void InstallFontSubstitutions();

}  // namespace tegami
