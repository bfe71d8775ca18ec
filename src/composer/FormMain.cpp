#include "composer/FormMain.h"

#include <QAction>
#include <algorithm>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>

#include "composer/ProgramIcon.h"
#include "composer/SaveOption.h"
#include "platform/Fonts.h"
#include "platform/HandlerGuard.h"
#include "platform/ProgramEnd.h"
#include "platform/Twips.h"

namespace tegami {
namespace {

constexpr int kClientWidth = 5055;
constexpr int kClientHeight = 5925;

QString UntitledCaption() { return QStringLiteral(u"無題"); }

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

  YourName = new Label(client);
  YourName->setObjectName(QStringLiteral("YourName"));
  YourName->SetCaption(QStringLiteral(u"Name:"));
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
  File->setObjectName(QStringLiteral("File"));
  NewFile->setObjectName(QStringLiteral("NewFile"));
  Open->setObjectName(QStringLiteral("Open"));
  Saveas->setObjectName(QStringLiteral("Saveas"));
  H1->setObjectName(QStringLiteral("H1"));
  Close->setObjectName(QStringLiteral("Close"));
  Ooption->setObjectName(QStringLiteral("Ooption"));
  Option1->setObjectName(QStringLiteral("Option1"));
  SetMenuBar(MenuBar);

  connect(NewFile, &QAction::triggered, this, &FormMain::NewFileClick);
  connect(Open, &QAction::triggered, this, &FormMain::OpenClick);
  connect(Saveas, &QAction::triggered, this, &FormMain::SaveasClick);
  connect(Close, &QAction::triggered, this, &FormMain::CloseClick);
  connect(Option1, &QAction::triggered, this, &FormMain::Option1Click);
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

SaveOption& FormMain::saveOption() {
  if (!save_option_) save_option_ = std::make_unique<SaveOption>(*this);
  return *save_option_;
}

void FormMain::NewFileClick() {
  NameBox->SetText(QString());
  Text->SetText(QString());
  SetCaption(UntitledCaption());
}

void FormMain::OpenClick() {
  if (!viewer_) return;
  RunGuarded(this, QStringLiteral(u"ファイルを開けませんでした。"), [this] {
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

// The close button ends the program like "閉じる"; the request is never
// refused, and EndProgram hides every other window without its close handling.
void FormMain::OnUnload(bool& cancel) {
  cancel = false;
  EndProgram();
}

}  // namespace tegami
