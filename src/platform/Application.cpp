#include "platform/Application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

#include "platform/Fonts.h"
#include "platform/ProcessSetup.h"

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

}  // namespace tegami
