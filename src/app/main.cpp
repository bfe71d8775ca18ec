// Tegami starts by showing the composer; every other window is shown from its
// menus. The windows live for the whole run.
#include <QApplication>

#include "composer/FormMain.h"
#include "composer/ProgramIcon.h"
#include "platform/Application.h"
#include "platform/SettingsDirectory.h"
#include "settings/Options.h"
#include "viewer/OpenFile.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  tegami::PrepareApplication(application);
  tegami::SetUserConfigDirectory(tegami::UserConfigDirectoryOfDesktop());
  QApplication::setWindowIcon(tegami::ProgramIcon());

  tegami::FormMain formMain;
  tegami::Options options;
  formMain.SetSpeedDialog(&options);
  tegami::OpenFile openFile(formMain);
  formMain.SetViewer(&openFile);

  formMain.ShowForm();
  return application.exec();
}
