// Takes the screenshots of the composer for the README: FormMain with a
// sample name and message, then SaveOption with a few choices made. Runs on a
// real display (scripts/screenshots.sh starts one under Xvfb) and
// writes composer-main.png, composer-saveoption.png, options.png (the
// speed dialog) and key.png (the key window with a group key) into the folder
// given as its argument.
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "composer/FormMain.h"
#include "composer/ProgramIcon.h"
#include "composer/SaveOption.h"
#include "platform/Application.h"
#include "system/FileReplace.h"
#include "system/NativePath.h"
#include "system/ProgramDirectory.h"
#include "platform/Prompts.h"
#include "codec/KeyFile.h"
#include "settings/KeyDialog.h"
#include "settings/Options.h"
#include "support/Screenshot.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  tegami::PrepareApplication(application);
  QApplication::setWindowIcon(tegami::ProgramIcon());
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const QDir output(QString::fromLocal8Bit(argv[1]));
  tegami::testing::ShotPrompts prompts;
  tegami::SetPrompts(&prompts);

  tegami::FormMain main;
  main.MoveTwips(1500, 1500);
  main.ShowForm();
  main.NameBox->SetText(QStringLiteral(u"山田 花子"));
  main.Text->SetText(QStringLiteral(
      u"お元気ですか。\r\n"
      u"先日はありがとうございました。いただいたお茶はとてもおいしく、家族みんなでいただきました。\r\n"
      u"来月そちらへ行くので、また会えるのを楽しみにしています。\r\n\r\n"
      u"Tegami で暗号化して送ります。"));
  if (!tegami::testing::ShootWindow(main, output.filePath(QStringLiteral("composer-main.png")))) return 1;

  main.Saveas->trigger();
  tegami::SaveOption& dialog = main.saveOption();
  dialog.MoveTwips(1500 + 5800, 1500);
  QTest::mouseClick(dialog.Hyoujitext2, Qt::LeftButton);
  dialog.PassWordText->SetText(QStringLiteral("himitsu"));
  if (!tegami::testing::ShootWindow(dialog, output.filePath(QStringLiteral("composer-saveoption.png")))) return 1;

  // The speed dialog reads and creates its settings file in a scratch folder.
  QTemporaryDir scratch;
  tegami::SetProgramDirectoryForTesting(tegami::NativePath(scratch.path().toStdU16String()));
  tegami::Options options;
  options.MoveTwips(1500 + 5800, 1500 + 4500);
  options.ShowForm();
  if (!tegami::testing::ShootWindow(options, output.filePath(QStringLiteral("options.png")))) return 1;
  options.UnloadForm();

  // The key window over a group key of the same scratch folder.
  tegami::MessageRecord key;
  tegami::LoadCodeTable(key);
  key.FirstMask = 0x2D51;
  key.SecondMask = 0x0A3E;
  tegami::CreatePrivateFile(tegami::NativePath(scratch.filePath(QStringLiteral(u"鍵")).toStdU16String()),
                            tegami::FormatKeyFile(key));
  tegami::KeyDialog key_dialog(main);
  key_dialog.MoveTwips(1500 + 5800, 1500 + 4500);
  key_dialog.ShowForm();
  if (!tegami::testing::ShootWindow(key_dialog, output.filePath(QStringLiteral("key.png")))) return 1;
  key_dialog.UnloadForm();

  tegami::SetPrompts(nullptr);
  return 0;
}
