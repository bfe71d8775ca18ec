#include "composer/FormMain.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "composer/ProgramIcon.h"
#include "composer/SaveOption.h"
#include "platform/Fonts.h"
#include "platform/HandlerGuard.h"
#include "platform/LocalFile.h"
#include "platform/ProgramEnd.h"
#include "platform/Twips.h"
#include "system/NativePath.h"

namespace tegami {
namespace {

constexpr int kClientWidth = 5055;
constexpr int kClientHeight = 5925;

QString UntitledCaption() { return QStringLiteral(u"無題"); }

// What a failure of "開く", a drop or the command line's file says first.
QString OpenFailedSummary() { return QStringLiteral(u"ファイルを開けませんでした。"); }

// Accepts a drag or a drop that carries one message file, as a copy: the
// file stays where it is (until the viewer erases it, if so marked).
bool TakeMessageFile(QDropEvent& event) {
  if (FormMain::DroppedMessageFilePath(*event.mimeData()).empty()) {
    event.ignore();
    return false;
  }
  event.setDropAction(Qt::CopyAction);
  event.accept();
  return true;
}

bool CarriesLocalFile(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

}  // namespace

FormMain::FormMain() : Form(FormBorder::Sizable, kClientWidth, kClientHeight) {
  setObjectName(QStringLiteral("FormMain"));
  SetCaption(UntitledCaption());
  setWindowIcon(ProgramIcon());
  // The window's font reaches every control but Copy, which has its own.
  setFont(GothicFont());
  QWidget* client = Client();

  // Created in tab order: NameBox first, so it has the focus when the window
  // opens, then Text. The labels take no focus.
  NameBox = new TextBox(client);
  NameBox->setObjectName(QStringLiteral("NameBox"));
  PlaceTwips(NameBox, 3240, 240, 1695, 270);

  Text = new MultiLineTextBox(client);
  Text->setObjectName(QStringLiteral("Text"));
  PlaceTwips(Text, 120, 720, 4815, 4815);
  setTabOrder(NameBox, Text);
  // A screen reader announces the message box by what it holds.
  Text->setAccessibleName(QStringLiteral(u"メッセージ"));

  YourName = new Label(client);
  YourName->setObjectName(QStringLiteral("YourName"));
  YourName->SetCaption(QStringLiteral(u"Name:"));
  // The name box is announced by its label.
  YourName->setBuddy(NameBox);
  NameBox->setAccessibleName(YourName->Caption());
  YourName->move(TwipsToPixels(2760), TwipsToPixels(270));

  Copy = new Label(client);
  Copy->setObjectName(QStringLiteral("Copy"));
  Copy->setFont(MinchoFont());
  Copy->SetCaption(QStringLiteral(u"Tegami — 暗号化した手紙を作って届けます"));
  // At 5760 twips a footer font taller than 180 twips (IPA Mincho's line
  // spacing at 9 point is 14 pixels) would be cut by the window's bottom
  // edge, so the footer rises just enough to fit.
  Copy->move(TwipsToPixels(840), std::min(TwipsToPixels(5760), TwipsToPixels(kClientHeight) - Copy->height()));

  MenuBar = new QMenuBar;
  File = MenuBar->addMenu(QStringLiteral(u"ファイル"));
  NewFile = File->addAction(QStringLiteral(u"新規作成"));
  Open = File->addAction(QStringLiteral(u"開く"));
  Saveas = File->addAction(QStringLiteral(u"名前を付けて保存"));
  H1 = File->addSeparator();
  Close = File->addAction(QStringLiteral(u"閉じる"));
  Ooption = MenuBar->addMenu(QStringLiteral(u"オプション"));
  Option1 = Ooption->addAction(QStringLiteral(u"速度変更"));
  Option2 = Ooption->addAction(QStringLiteral(u"鍵…"));
  File->setObjectName(QStringLiteral("File"));
  NewFile->setObjectName(QStringLiteral("NewFile"));
  Open->setObjectName(QStringLiteral("Open"));
  Saveas->setObjectName(QStringLiteral("Saveas"));
  H1->setObjectName(QStringLiteral("H1"));
  Close->setObjectName(QStringLiteral("Close"));
  Ooption->setObjectName(QStringLiteral("Ooption"));
  Option1->setObjectName(QStringLiteral("Option1"));
  Option2->setObjectName(QStringLiteral("Option2"));
  // The usual keys of a desktop program; the menus show them beside the
  // captions, and the first of two is the one shown.
  NewFile->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  Open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  Saveas->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), QKeySequence(Qt::CTRL | Qt::Key_S)});
  Close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  SetMenuBar(MenuBar);
  // Alt+F and Alt+O open the two menus and F10 the first, as on every
  // desktop; shortcuts of the window, not access keys, so that the captions
  // stay as they are, without an underlined letter.
  const auto open_menu = [this](QMenu* menu, const QKeySequence& key) {
    auto* action = new QAction(this);
    action->setShortcut(key);
    connect(action, &QAction::triggered, this, [this, menu] { MenuBar->setActiveAction(menu->menuAction()); });
    addAction(action);
  };
  open_menu(File, QKeySequence(Qt::ALT | Qt::Key_F));
  open_menu(Ooption, QKeySequence(Qt::ALT | Qt::Key_O));
  open_menu(File, QKeySequence(Qt::Key_F10));

  // A file dragged over either box is the window's to take or refuse, so
  // that its name is never typed into the box.
  setAcceptDrops(true);
  for (QObject* box : {static_cast<QObject*>(NameBox), static_cast<QObject*>(Text),
                       static_cast<QObject*>(Text->viewport())}) {
    box->installEventFilter(this);
  }

  connect(NewFile, &QAction::triggered, this, &FormMain::NewFileClick);
  connect(Open, &QAction::triggered, this, &FormMain::OpenClick);
  connect(Saveas, &QAction::triggered, this, &FormMain::SaveasClick);
  connect(Close, &QAction::triggered, this, &FormMain::CloseClick);
  connect(Option1, &QAction::triggered, this, &FormMain::Option1Click);
  connect(Option2, &QAction::triggered, this, &FormMain::Option2Click);
}

FormMain::~FormMain() = default;

void FormMain::SetViewer(Form* viewer) {
  SetViewer(std::function<Form*()>([viewer] { return viewer; }));
}

void FormMain::SetViewer(std::function<Form*()> viewer) { viewer_ = std::move(viewer); }

void FormMain::SetSpeedDialog(Form* speed_dialog) {
  SetSpeedDialog(std::function<Form*()>([speed_dialog] { return speed_dialog; }));
}

void FormMain::SetSpeedDialog(std::function<Form*()> speed_dialog) { speed_dialog_ = std::move(speed_dialog); }

void FormMain::SetKeyDialog(std::function<Form*()> key_dialog) { key_dialog_ = std::move(key_dialog); }

SaveOption& FormMain::saveOption() {
  if (!save_option_) save_option_ = std::make_unique<SaveOption>(*this);
  return *save_option_;
}

void FormMain::SetMessageOpener(MessageOpener opener) { message_opener_ = std::move(opener); }

void FormMain::OpenMessageFile(const std::filesystem::path& path) {
  if (!message_opener_) return;
  RunGuarded(this, OpenFailedSummary(), [this, &path] {
    // Mended: made absolute as text (QFileInfo), "link/../m.dtrs" lost the
    // link and named another file, which the viewer could then erase.
    message_opener_(std::filesystem::absolute(path));
  });
}

void FormMain::OpenMessageFile(const QString& path) { OpenMessageFile(NativePath(path.toStdU16String())); }

std::filesystem::path FormMain::DroppedMessageFilePath(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  const std::filesystem::path file = LocalFilePath(urls.front());
  const QString suffix = QString::fromStdU16String(PathText(file.extension()));
  std::error_code error;
  if (suffix.compare(QLatin1String(".dtrs"), Qt::CaseInsensitive) != 0 || std::filesystem::is_directory(file, error)) {
    return {};
  }
  return std::filesystem::absolute(file, error);
}

void FormMain::dragEnterEvent(QDragEnterEvent* event) { TakeMessageFile(*event); }

void FormMain::dragMoveEvent(QDragMoveEvent* event) { TakeMessageFile(*event); }

void FormMain::dropEvent(QDropEvent* event) {
  if (!TakeMessageFile(*event)) return;
  // The viewer's load plays the whole message; the program that dragged the
  // file waits for the drop to end, so the load runs after it.
  QTimer::singleShot(0, this, [this, path = DroppedMessageFilePath(*event->mimeData())] { OpenMessageFile(path); });
}

bool FormMain::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      // Ignored here, a drag of files goes on to the window itself; a web
      // link is a text the box takes as ever.
      if (CarriesLocalFile(*static_cast<QDropEvent*>(event)->mimeData())) {
        event->ignore();
        return true;
      }
      break;
    default:
      break;
  }
  return Form::eventFilter(watched, event);
}


void FormMain::NewFileClick() {
  NameBox->SetText(QString());
  Text->SetText(QString());
  SetCaption(UntitledCaption());
}

void FormMain::OpenClick() {
  if (!viewer_) return;
  RunGuarded(this, OpenFailedSummary(), [this] {
    if (Form* viewer = viewer_()) viewer->ShowForm();
  });
}

void FormMain::SaveasClick() {
  Text->Tag = Text->Text();
  NameBox->Tag = NameBox->Text();
  RunGuarded(this, QStringLiteral(u"保存の設定を開けませんでした。"), [this] { saveOption().ShowForm(); });
}

void FormMain::CloseClick() { EndProgram(); }

void FormMain::Option1Click() {
  if (!speed_dialog_) return;
  RunGuarded(this, QStringLiteral(u"速度変更を開けませんでした。"), [this] {
    if (Form* speed_dialog = speed_dialog_()) speed_dialog->ShowForm();
  });
}

void FormMain::Option2Click() {
  if (!key_dialog_) return;
  RunGuarded(this, QStringLiteral(u"鍵の窓を開けませんでした。"), [this] {
    if (Form* key_dialog = key_dialog_()) key_dialog->ShowForm();
  });
}

// The close button ends the program like "閉じる"; the request is never
// refused, and EndProgram hides every other window without its close handling.
void FormMain::OnUnload(bool& cancel) {
  cancel = false;
  EndProgram();
}

}  // namespace tegami
