#include "platform/Fonts.h"

#include <QStringList>

namespace tegami {
namespace {

const QString kGothicFamily = QStringLiteral(u"ＭＳ ゴシック");
const QString kMinchoFamily = QStringLiteral(u"ＭＳ 明朝");

QFont NineStyled(const QString& family, QFont::StyleHint hint) {
  QFont font(family);
  font.setPointSize(9);
  font.setWeight(QFont::Normal);
  font.setStyleHint(hint);
  return font;
}

}  // namespace

QFont GothicFont() { return NineStyled(kGothicFamily, QFont::TypeWriter); }

QFont MinchoFont() { return NineStyled(kMinchoFamily, QFont::Serif); }

void InstallFontSubstitutions() {
  const QStringList gothic = {QStringLiteral("IPAGothic"), QStringLiteral(u"IPAゴシック"),
                              QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans CJK JP")};
  const QStringList mincho = {QStringLiteral("IPAMincho"), QStringLiteral(u"IPA明朝"),
                              QStringLiteral("Noto Serif CJK JP"), QStringLiteral("Noto Sans CJK JP")};
  QFont::insertSubstitutions(kGothicFamily, gothic);
  QFont::insertSubstitutions(QStringLiteral("MS Gothic"), gothic);
  QFont::insertSubstitutions(kMinchoFamily, mincho);
  QFont::insertSubstitutions(QStringLiteral("MS Mincho"), mincho);
}

}  // namespace tegami
