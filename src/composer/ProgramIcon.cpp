#include "composer/ProgramIcon.h"

#include <QCoreApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <algorithm>
#include <array>
#include <optional>

namespace tegami {
namespace {

constexpr std::array<int, 4> kSizes = {16, 32, 48, 256};

// Keeps the renderings' file names and decodes one only when a pixmap of its
// size is asked for: the window system asks for the sizes it shows, and the
// 256-pixel rendering, the costliest to decode, only where a large icon is
// shown.
class ProgramIconEngine : public QIconEngine {
 public:
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap picture = Rendering(size);
    // Scaled down to the size asked for, never up, as icons of files are.
    if (!picture.isNull() && (picture.width() > size.width() || picture.height() > size.height())) {
      picture = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (mode == QIcon::Normal || picture.isNull()) return picture;
    // Disabled and selected looks as the style draws them for any icon.
    return QIcon(picture).pixmap(size, mode, state);
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = std::min({size.width(), size.height(), kSizes.back()});
    return {side, side};
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const int side : kSizes) sizes.append(QSize(side, side));
    return sizes;
  }

  QIconEngine* clone() const override { return new ProgramIconEngine(*this); }
  QString key() const override { return QStringLiteral("tegami-program-icon"); }

 private:
  // The smallest rendering at least as large as `size`, else the largest.
  QPixmap Rendering(const QSize& size) {
    std::size_t index = 0;
    while (index + 1 < kSizes.size() && (kSizes[index] < size.width() || kSizes[index] < size.height())) ++index;
    QPixmap& picture = decoded_[index];
    if (picture.isNull()) picture.load(QStringLiteral(":/tegami/tegami-%1.png").arg(kSizes[index]));
    return picture;
  }

  std::array<QPixmap, kSizes.size()> decoded_;
};

std::optional<QIcon>& Icon() {
  static std::optional<QIcon> icon;
  return icon;
}

}  // namespace

QIcon ProgramIcon() {
  std::optional<QIcon>& icon = Icon();
  if (!icon) {
    // One icon for every window, so that each rendering is decoded once; its
    // pixmaps go with the application, before the platform that holds them.
    icon.emplace(new ProgramIconEngine);
    qAddPostRoutine([] { Icon().reset(); });
  }
  return *icon;
}

}  // namespace tegami
