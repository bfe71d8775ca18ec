// Tegami starts by showing the composer; every other window is shown from its
// menus and built when it is first shown. The windows live for the whole run.
// `tegami FILE` opens a message file in the viewer once the composer is up, as
// "開く" with that file would.
#include <QApplication>
#include <QCommandLineParser>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "composer/FormMain.h"
#include "composer/ProgramIcon.h"
#include "platform/Application.h"
#include "system/CommandLine.h"
#include "system/ConsoleOutput.h"
#include "system/SettingsDirectory.h"
#include "settings/Options.h"
#include "viewer/OpenFile.h"

namespace {

// Reads the command line before any window, so that --help and --version
// need no display. Prints help, the version or an error and ends the process
// itself; otherwise returns the FILE argument, or empty text.
QString ParseCommandLine(int argc, char** argv) {
  QCoreApplication::setApplicationName(QStringLiteral("tegami"));
  QCoreApplication::setApplicationVersion(QStringLiteral(TEGAMI_VERSION));
  // The system's own text of the arguments: wide on Windows, where argv is in
  // the ANSI code page and loses the names that it cannot hold.
  QStringList arguments{QString::fromLocal8Bit(argc > 0 ? argv[0] : "tegami")};
  for (const std::u16string& argument : tegami::CommandLineArguments(argc, argv)) {
    arguments << QString::fromStdU16String(argument);
  }

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral(u"手紙 — 暗号化したメッセージファイル (.dtrs) を作り、開いて再生します。\n"
                     u"Tegami writes enciphered message files (.dtrs) and plays them back."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral(u"この説明を表示します。 / Shows this help."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral(u"版を表示します。 / Shows the version."));
  parser.addOption(help);
  parser.addOption(version);
  // Qt's own options ("-platform offscreen", "-session ID" from a session
  // manager) are the application object's to take; the parser passes over
  // them, one dash or two.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                           "qwindowicon", "qwindowtitle", "session", "display", "style", "stylesheet"}) {
    QCommandLineOption qt_option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    qt_option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(qt_option);
  }
  for (const char* name : {"reverse", "widgetcount"}) {
    QCommandLineOption qt_option(QString::fromLatin1(name));
    qt_option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(qt_option);
  }
  parser.addPositionalArgument(
      QStringLiteral("FILE"),
      QStringLiteral(u"ビューアーで開くメッセージファイル / A message file to open in the viewer"),
      QStringLiteral("[FILE]"));

  // Without an application object the parser cannot know the program's name.
  const QString help_text = parser.helpText().replace(QLatin1String("<executable_name>"), QStringLiteral("tegami"));
  const auto fail = [&help_text](const QString& problem) {
    tegami::WriteConsoleText(QStringLiteral("tegami: %1\n\n%2").arg(problem, help_text).toStdU16String(),
                             tegami::OutputStream::kError, u"Tegami");
    std::exit(2);
  };
  if (!parser.parse(arguments)) fail(parser.errorText());
  if (parser.isSet(help)) {
    tegami::WriteConsoleText(help_text.toStdU16String(), tegami::OutputStream::kOutput, u"Tegami");
    std::exit(0);
  }
  if (parser.isSet(version)) {
    tegami::WriteConsoleText(u"tegami " TEGAMI_VERSION "\n", tegami::OutputStream::kOutput, u"Tegami");
    std::exit(0);
  }
  const QStringList files = parser.positionalArguments();
  if (files.size() > 1) fail(QStringLiteral(u"開けるファイルは 1 つだけです。 / Only one FILE can be opened."));
  return files.isEmpty() ? QString() : files.front();
}

}  // namespace

int main(int argc, char** argv) {
  const QString file = ParseCommandLine(argc, argv);

  QApplication application(argc, argv);
  tegami::PrepareApplication(application);
  tegami::SetUserConfigDirectory(tegami::UserConfigDirectoryOfDesktop());
  QApplication::setWindowIcon(tegami::ProgramIcon());

  tegami::FormMain formMain;
  std::unique_ptr<tegami::Options> options;
  formMain.SetSpeedDialog([&]() -> tegami::Form* {
    if (!options) options = std::make_unique<tegami::Options>();
    return options.get();
  });
  std::unique_ptr<tegami::OpenFile> openFile;
  const auto viewer = [&]() -> tegami::OpenFile& {
    if (!openFile) openFile = std::make_unique<tegami::OpenFile>(formMain);
    return *openFile;
  };
  formMain.SetViewer([viewer]() -> tegami::Form* { return &viewer(); });
  formMain.SetMessageOpener([viewer](const std::u16string& path) { viewer().ShowFile(path); });

  formMain.ShowForm();
  if (!file.isEmpty()) {
    // From inside the main loop, as a menu item runs: the playback waits in
    // nested loops, and ending the program from one ends the main loop too.
    QTimer::singleShot(0, &formMain, [&formMain, file] { formMain.OpenMessageFile(file); });
  }
  return application.exec();
}
