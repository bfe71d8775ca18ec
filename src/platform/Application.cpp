#include "platform/Application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>
#include <memory>

#include "platform/Fonts.h"
#include "system/ProcessSetup.h"

namespace tegami {

void PrepareApplication(QApplication& application) {
  PrepareProcess();
  InstallFontSubstitutions();

  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // The application owns the translator once it is installed.
  auto translator = std::make_unique<QTranslator>(&application);
  if (translator->load(QStringLiteral("qtbase_ja"), folder)) {
    QCoreApplication::installTranslator(translator.release());
  }
}

std::filesystem::path UserConfigDirectoryOfDesktop() {
  // What QStandardPaths::AppConfigLocation gives for the application "tegami"
  // of no organisation, whatever the executable is called.
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (config.isEmpty()) return {};
  return std::filesystem::path(config.toStdU16String()) / u"tegami";
}

}  // namespace tegami
