// Tegami starts by showing the composer; every other window is shown from its
// menus and built when it is first shown. The windows live for the whole run.
// `tegami FILE` opens a message file in the viewer once the composer is up and
// placed, as "開く" with that file would.
#include <QApplication>
#include <QCommandLineParser>
#include <QEvent>
#include <QStringList>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "composer/FormMain.h"
#include "composer/ProgramIcon.h"
#include "platform/Application.h"
#include "system/CommandLine.h"
#include "system/ConsoleOutput.h"
#include "system/SettingsDirectory.h"
#include "settings/KeyDialog.h"
#include "settings/Options.h"
#include "viewer/OpenFile.h"

namespace {

// All the text that the command line prints goes out through these two.
// On Windows, where the program has no console of its own, they reach the
// console it was started from, or a message box.
void PrintToStandardOutput(const QString& text) {
  tegami::WriteConsoleText(text.toStdU16String(), tegami::OutputStream::kOutput, u"Tegami");
}
void PrintError(const QString& text) {
  tegami::WriteConsoleText(text.toStdU16String(), tegami::OutputStream::kError, u"Tegami");
}

// What the command line asks for: a FILE to open (or none), or a status to
// end with at once, the help, the version or the error already printed.
struct CommandLineRequest {
  QString file;
  std::optional<int> exit_status;
};

// Reads Tegami's own options and FILE from `arguments` (the program's name
// first), from which Qt's own options have been taken out.
CommandLineRequest ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral(u"手紙 — 暗号化したメッセージファイル (.dtrs) を作り、開いて再生します。\n"
                     u"Tegami writes enciphered message files (.dtrs) and plays them back.\n\n"
                     u"Qt の標準オプション (-session、-geometry、-platform など) も使えます。\n"
                     u"-- の後はすべて FILE です。\n"
                     u"Qt's standard options (-session, -geometry, -platform, ...) are accepted too;\n"
                     u"after -- every argument is a FILE."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral(u"この説明を表示します。 / Shows this help."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral(u"版を表示します。 / Shows the version."));
  parser.addOption(help);
  parser.addOption(version);
  // An unknown "-name" is named whole in the error, not letter by letter.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.addPositionalArgument(
      QStringLiteral("FILE"),
      QStringLiteral(u"ビューアーで開くメッセージファイル / A message file to open in the viewer"),
      QStringLiteral("[FILE]"));

  // Without an application object the parser cannot know the program's name.
  const QString help_text = parser.helpText().replace(QLatin1String("<executable_name>"), QStringLiteral("tegami"));
  const auto fail = [&help_text](const QString& problem) {
    PrintError(QStringLiteral("tegami: %1\n\n%2").arg(problem, help_text));
    return CommandLineRequest{QString(), 2};
  };
  if (!parser.parse(arguments)) return fail(parser.errorText());
  if (parser.isSet(help)) {
    PrintToStandardOutput(help_text);
    return {QString(), 0};
  }
  if (parser.isSet(version)) {
    PrintToStandardOutput(QStringLiteral("tegami %1\n").arg(QStringLiteral(TEGAMI_VERSION)));
    return {QString(), 0};
  }
  const QStringList files = parser.positionalArguments();
  if (files.size() > 1) return fail(QStringLiteral(u"開けるファイルは 1 つだけです。 / Only one FILE can be opened."));
  return {files.isEmpty() ? QString() : files.front(), std::nullopt};
}

// Whether argv[1..end) may hold an option of Qt's own: anything with a dash
// but Tegami's own options and a lone "-".
bool MayHoldQtOptions(int end, char** argv) {
  for (int i = 1; i < end; ++i) {
    const std::string_view argument = argv[i];
    if (argument.size() < 2 || argument[0] != '-') continue;
    if (argument != "-h" && argument != "--help" && argument != "-v" && argument != "--version") return true;
  }
  return false;
}

// Runs `open` from the main loop once `window` has been shown and placed:
// its first exposure comes after a window manager has put it where it stays
// and framed it, so that a window placed beside it finds its outer edges.
// A window that is never exposed (started minimised) opens nothing.
void WhenPlaced(QWidget& window, std::function<void()> open) {
  class ExposureWatch : public QObject {
   public:
    ExposureWatch(QWindow* watched, std::function<void()> open) : QObject(watched), open_(std::move(open)) {
      watched->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
      auto* window = static_cast<QWindow*>(watched);
      if (event->type() == QEvent::Expose && window->isExposed() && open_) {
        // From inside the main loop, as a menu item runs: the playback waits
        // in nested loops, and ending the program from one ends the main
        // loop too.
        QTimer::singleShot(0, window, std::exchange(open_, nullptr));
        deleteLater();
      }
      return false;
    }

   private:
    std::function<void()> open_;
  };
  QWindow* handle = window.windowHandle();
  if (handle == nullptr || handle->isExposed()) {
    QTimer::singleShot(0, &window, std::move(open));
    return;
  }
  new ExposureWatch(handle, std::move(open));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName(QStringLiteral("tegami"));
  QCoreApplication::setApplicationVersion(QStringLiteral(TEGAMI_VERSION));
  // The system's own text of the arguments: wide on Windows, where argv is in
  // the ANSI code page and loses the names that it cannot hold.
  const std::vector<std::u16string> texts = tegami::CommandLineArguments(argc, argv);
  const auto text_of = [&](int index) {
    if (index == 0 || static_cast<std::size_t>(index) > texts.size()) {
      return QString::fromLocal8Bit(argc > index ? argv[index] : "tegami");
    }
    return QString::fromStdU16String(texts[static_cast<std::size_t>(index - 1)]);
  };

  // Qt takes its own options ("-session ID" from a session manager,
  // "-geometry", "-platform", ...) out of what it is given: only what stands
  // before "--", so that a FILE after it is never taken for one.
  int dash = std::min(argc, 1);
  while (dash < argc && std::string_view(argv[dash]) != "--") ++dash;
  std::vector<char*> qt_argv(argv, argv + dash);
  qt_argv.push_back(nullptr);
  int qt_argc = dash;

  // A command line without any option of Qt's is read before any window, so
  // that --help, --version and its errors need no display.
  const bool qt_options = MayHoldQtOptions(dash, argv);
  const auto read_command_line = [&](const std::vector<int>& indices) {
    QStringList arguments;
    for (int index : indices) arguments << text_of(index);
    return ParseCommandLine(arguments);
  };
  std::vector<int> everything(static_cast<std::size_t>(std::max(argc, 1)));
  std::iota(everything.begin(), everything.end(), 0);
  CommandLineRequest request;
  if (!qt_options) {
    request = read_command_line(everything);
    if (request.exit_status) return *request.exit_status;
  }

  QApplication application(qt_argc, qt_argv.data());
  std::vector<int> left_after_qt;
  if (qt_options) {
    // What Qt left, found again among the original arguments, then all that
    // follows "--".
    std::vector<int>& left = left_after_qt;
    left.push_back(0);
    for (int i = 1; i < qt_argc; ++i) {
      const auto at = std::find(argv + 1, argv + dash, qt_argv[static_cast<std::size_t>(i)]);
      if (at != argv + dash) left.push_back(static_cast<int>(at - argv));
    }
    for (int i = dash; i < argc; ++i) left.push_back(i);
    request = read_command_line(left);
    if (request.exit_status) return *request.exit_status;
  }
  // Mended: the file is the argument as the system gave it, not its text, in
  // which a name that is no valid UTF-8 has U+FFFD and names another file.
  std::filesystem::path file;
  if (!request.file.isEmpty()) {
    const std::vector<std::filesystem::path> paths = tegami::CommandLinePaths(argc, argv);
    std::optional<std::filesystem::path> found;
    for (int index : qt_options ? left_after_qt : everything) {
      if (index == 0 || static_cast<std::size_t>(index) > paths.size() || text_of(index) != request.file) continue;
      const std::filesystem::path& path = paths[static_cast<std::size_t>(index - 1)];
      if (found && *found != path) {
        PrintError(QStringLiteral(u"tegami: 同じ名前に見える引数が複数あり、開くファイルが決まりません。 / "
                                  u"Several arguments look like the FILE; which one is meant is unclear.\n"));
        return 2;
      }
      found = path;
    }
    file = found.value_or(std::filesystem::path(request.file.toStdU16String()));
  }

  tegami::PrepareApplication(application);
  QGuiApplication::setDesktopFileName(QStringLiteral("tegami"));
  tegami::SetUserConfigDirectory(tegami::UserConfigDirectoryOfDesktop());
  QApplication::setWindowIcon(tegami::ProgramIcon());

  tegami::FormMain formMain;
  std::unique_ptr<tegami::Options> options;
  formMain.SetSpeedDialog([&]() -> tegami::Form* {
    if (!options) options = std::make_unique<tegami::Options>();
    return options.get();
  });
  // Owned by the main window, and gone before it.
  std::unique_ptr<tegami::KeyDialog> keyDialog;
  formMain.SetKeyDialog([&]() -> tegami::Form* {
    if (!keyDialog) keyDialog = std::make_unique<tegami::KeyDialog>(formMain);
    return keyDialog.get();
  });
  std::unique_ptr<tegami::OpenFile> openFile;
  const auto viewer = [&]() -> tegami::OpenFile& {
    if (!openFile) openFile = std::make_unique<tegami::OpenFile>(formMain);
    return *openFile;
  };
  formMain.SetViewer([viewer]() -> tegami::Form* { return &viewer(); });
  formMain.SetMessageOpener([viewer](const std::filesystem::path& path) { viewer().ShowFile(path); });
  formMain.SetMessagePreviewer([viewer](const tegami::MessageRecord& message, QWidget* return_focus) {
    viewer().Preview(message, return_focus);
  });

  formMain.ShowForm();
  if (!file.empty()) {
    // The viewer places itself beside the main window's outer edges.
    WhenPlaced(formMain, [&formMain, file] { formMain.OpenMessageFile(file); });
  }
  return application.exec();
}
