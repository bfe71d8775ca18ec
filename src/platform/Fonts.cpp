#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include "platform/FontHinting.h"

namespace tegami {
namespace {

const QString kGothicFamily = QStringLiteral(u"ＭＳ ゴシック");
const QString kMinchoFamily = QStringLiteral(u"ＭＳ 明朝");

// The named family first, its English name, then the fonts that stand in for
// it where it is absent.
QStringList GothicCandidates() {
  return {kGothicFamily,
          QStringLiteral("MS Gothic"),
          QStringLiteral("IPAGothic"),
          QStringLiteral(u"IPAゴシック"),
          QStringLiteral("Noto Sans Mono CJK JP"),
          QStringLiteral("Noto Sans CJK JP")};
}

QStringList MinchoCandidates() {
  return {kMinchoFamily,
          QStringLiteral("MS Mincho"),
          QStringLiteral("IPAMincho"),
          QStringLiteral(u"IPA明朝"),
          QStringLiteral("Noto Serif CJK JP"),
          QStringLiteral("Noto Sans CJK JP")};
}

// The first of `candidates` that is installed; the first of them when none
// is, which the substitutions then resolve as well as they can.
QString InstalledFamily(const QStringList& candidates) {
  const QStringList installed = QFontDatabase::families();
  for (const QString& family : candidates) {
    if (installed.contains(family, Qt::CaseInsensitive)) return family;
  }
  return candidates.front();
}

// Resolved once for the run: a family that is not installed makes every
// font made from it search the system's fonts for stand-ins and fallbacks,
// which is most of what the first window's fonts cost.
struct Families {
  QString gothic = InstalledFamily(GothicCandidates());
  QString mincho = InstalledFamily(MinchoCandidates());
};

const Families& ResolvedFamilies() {
  static const Families families;
  return families;
}

QFont NineStyled(const QString& family, QFont::StyleHint hint) {
  QFont font(family);
  font.setPointSize(9);
  font.setWeight(QFont::Normal);
  font.setStyleHint(hint);
  return font;
}

}  // namespace

QFont GothicFont() { return NineStyled(ResolvedFamilies().gothic, QFont::TypeWriter); }

QFont MinchoFont() {
  QFont font = NineStyled(ResolvedFamilies().mincho, QFont::Serif);
  font.setHintingPreference(MinchoHinting());
  return font;
}

void InstallFontSubstitutions() {
  const QStringList gothic = GothicCandidates().mid(2);
  const QStringList mincho = MinchoCandidates().mid(2);
  QFont::insertSubstitutions(kGothicFamily, gothic);
  QFont::insertSubstitutions(QStringLiteral("MS Gothic"), gothic);
  QFont::insertSubstitutions(kMinchoFamily, mincho);
  QFont::insertSubstitutions(QStringLiteral("MS Mincho"), mincho);
}

}  // namespace tegami
