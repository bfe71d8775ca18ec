/*
 * Checks the program's own computation of its configuration folder against Qt's answer, once with
 * XDG_CONFIG_HOME set and once without. The application name and the variable belong to the whole
 * process, so the test saves both and puts them back.
 */
#include "platform/Application.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QtGlobal>

namespace tegami {
namespace {

// The configuration folder is Qt's AppConfigLocation for "tegami", whatever
// the running program is called, with XDG_CONFIG_HOME set or not.
TEST(ApplicationTest, UserConfigDirectoryIsTheAppConfigLocationOfTegami) {
  const QString name = QCoreApplication::applicationName();
  // Kept apart from the value, because qgetenv returns an empty array both for an unset variable
  // and for an empty one.
  const bool was_set = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  for (const char* config_home : {"/tmp/tegami-config-home", ""}) {
    if (*config_home) {
      qputenv("XDG_CONFIG_HOME", config_home);
    } else {
      qunsetenv("XDG_CONFIG_HOME");
    }
    // Asked before the name is changed, so the result cannot depend on it.
    const std::filesystem::path ours = UserConfigDirectoryOfDesktop();
    QCoreApplication::setApplicationName(QStringLiteral("tegami"));
    const QString qt = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QCoreApplication::setApplicationName(name);
    EXPECT_EQ(ours, std::filesystem::path(qt.toStdU16String())) << "XDG_CONFIG_HOME=" << config_home;
  }
  if (was_set) {
    qputenv("XDG_CONFIG_HOME", saved);
  } else {
    qunsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
}  // namespace tegami
