// Runs with QT_SCALE_FACTOR=2: every logical pixel is two by two on the screen.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include "platform/PictureBox.h"
#include "support/SystemSupport.h"

namespace tegami {
namespace {

TEST(PictureBoxHighDensityTest, KeepsTheScreensPixelsAndDrawsInTheBoxsCoordinates) {
  if (testing::IsWindows()) GTEST_SKIP() << "wine passes no QT_ variable to a Windows program, so QT_SCALE_FACTOR=2 does not arrive";
  PictureBox box;
  box.resize(100, 50);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  ASSERT_EQ(box.devicePixelRatioF(), 2.0) << "QT_SCALE_FACTOR=2 was not in effect";

  box.SetBackColor(Qt::white);
  EXPECT_EQ(box.Image().size(), QSize(200, 100));
  EXPECT_EQ(box.Image().devicePixelRatio(), 2.0);

  // A copy to (5, 5) lands at (10, 10) of the screen's pixels.
  PictureBox red;
  red.resize(10, 10);
  red.SetBackColor(Qt::red);
  box.BlockCopy(red, 5, 5);
  EXPECT_EQ(box.Image().pixelColor(9, 9), QColor(Qt::white));
  EXPECT_EQ(box.Image().pixelColor(10, 10), QColor(Qt::red));
  EXPECT_EQ(box.Image().pixelColor(29, 29), QColor(Qt::red));
  EXPECT_EQ(box.Image().pixelColor(30, 30), QColor(Qt::white));

  // What the box paints is its image, pixel for pixel.
  const QImage shown = box.grab().toImage();
  EXPECT_EQ(shown.size(), QSize(200, 100));
  EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::red));
  EXPECT_EQ(shown.pixelColor(30, 30), QColor(Qt::white));
}

}  // namespace
}  // namespace tegami
