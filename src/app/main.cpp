// Tegami starts by showing the composer; every other window is shown from its
// menus and built when it is first shown. The windows live for the whole run.
#include <QApplication>
#include <memory>

#include "composer/FormMain.h"
#include "composer/ProgramIcon.h"
#include "platform/Application.h"
#include "settings/Options.h"
#include "viewer/OpenFile.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  tegami::PrepareApplication(application);
  QApplication::setWindowIcon(tegami::ProgramIcon());

  tegami::FormMain formMain;
  std::unique_ptr<tegami::Options> options;
  formMain.SetSpeedDialog([&]() -> tegami::Form* {
    if (!options) options = std::make_unique<tegami::Options>();
    return options.get();
  });
  std::unique_ptr<tegami::OpenFile> openFile;
  formMain.SetViewer([&]() -> tegami::Form* {
    if (!openFile) openFile = std::make_unique<tegami::OpenFile>(formMain);
    return openFile.get();
  });

  formMain.ShowForm();
  return application.exec();
}
