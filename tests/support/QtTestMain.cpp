// The main of every test program that makes windows: one QApplication on the
// offscreen platform (unless the environment asks for another), readied as
// the program readies its own, then the tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/Application.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  tegami::PrepareApplication(application);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
