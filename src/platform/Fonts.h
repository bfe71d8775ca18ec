#pragma once

#include <QFont>

class QApplication;

namespace tegami {

// The two fonts the windows name. Qt resolves the names through the
// substitutions that InstallFontSubstitutions() sets up (IPA fonts first,
// then Noto CJK JP), so Japanese text renders where the named fonts are absent.
QFont GothicFont();  // "ＭＳ ゴシック", 9 point
QFont MinchoFont();  // "ＭＳ 明朝", 9 point

// Called by PrepareApplication().
void InstallFontSubstitutions();

}  // namespace tegami
