// The main of every test program that makes windows: one QApplication on the
// offscreen platform (unless the environment asks for another), readied as
// the program readies its own, then the tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>

#include "platform/Application.h"
#include "support/SystemSupport.h"

namespace {

QtMessageHandler qt_handler = nullptr;

// The offscreen platform warns at every raise(); nothing is wrong then.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  qt_handler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  tegami::testing::SetEnvironmentDefault("QT_QPA_PLATFORM", "offscreen");
  qt_handler = qInstallMessageHandler(QuietHandler);
  QApplication application(argc, argv);
  tegami::PrepareApplication(application);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
