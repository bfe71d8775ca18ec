/*
 * Prints message prompts to standard error instead of opening a box, and saves a shown window as
 * an image, cut from the screen by its frame's rectangle.
 */
#include "support/Screenshot.h"

#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstdio>

namespace tegami::testing {

void ShotPrompts::MessageBox(QWidget*, const QString& text, const QString&) {
  std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
}

bool ShootWindow(QWidget& window, const QString& path) {
  if (!QTest::qWaitForWindowExposed(&window)) return false;
  QTest::qWait(500);  // lets the window manager frame and paint it
  const QRect frame = window.frameGeometry();
  // Window 0 means the whole screen; grabbing the window itself would leave out the frame.
  const QPixmap shot = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  if (!shot.save(path)) return false;
  std::printf("%s: %dx%d\n", path.toUtf8().constData(), shot.width(), shot.height());
  return true;
}

}  // namespace tegami::testing
