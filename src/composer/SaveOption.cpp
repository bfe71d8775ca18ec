#include "composer/SaveOption.h"

#include <QStringList>
#include <algorithm>
#include <vector>

#include "codec/KeyFile.h"
#include "composer/FormMain.h"
#include "system/CodePage932.h"
#include "platform/Fonts.h"
#include "platform/HandlerGuard.h"
#include "platform/ProgramEnd.h"
#include "platform/Prompts.h"
#include "platform/Twips.h"

namespace tegami {
namespace {

constexpr int kClientWidth = 2880;
constexpr int kClientHeight = 3450;

// How many of the characters that cannot be saved a warning lists per field.
constexpr int kListedCharacters = 5;

// Every control carries its name as its object name, so that tests and
// screenshots can find it.
Label* MakeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top) {
  auto* label = new Label(parent);
  label->setObjectName(QLatin1String(name));
  label->SetCaption(caption);
  label->move(TwipsToPixels(left), TwipsToPixels(top));
  return label;
}

OptionButton* MakeOption(QWidget* parent, const char* name, int left, int top) {
  auto* button = new OptionButton(parent);
  button->setObjectName(QLatin1String(name));
  PlaceTwips(button, left, top, 255, 180);
  return button;
}

Frame* MakeFrame(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                 int height) {
  auto* frame = new Frame(parent);
  frame->setObjectName(QLatin1String(name));
  frame->setTitle(caption);
  frame->setFont(GothicFont());
  PlaceTwips(frame, left, top, width, height);
  return frame;
}

// An option button shows no text: a screen reader announces it by the label
// beside it, and by the frame it looks a member of.
void NameForScreenReaders(OptionButton* button, const Label* label, const Frame* frame) {
  button->setAccessibleName(label->Caption());
  button->setAccessibleDescription(frame->title());
}

// One character of a field that code page 932 cannot carry: its offset in
// characters (a surrogate pair counts once) and its code point.
struct Unencodable {
  int position;
  char32_t code_point;
};

std::vector<Unencodable> FindUnencodable(const QString& text) {
  std::vector<Unencodable> found;
  int position = 0;
  for (qsizetype i = 0; i < text.size(); ++i, ++position) {
    const char16_t unit = text[i].unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
      found.push_back({position, QChar::surrogateToUcs4(unit, text[i + 1].unicode())});
      ++i;
    } else if (!CanEncodeInCodePage932(unit)) {
      found.push_back({position, unit});
    }
  }
  return found;
}

// 「😀」(U+1F600) for a character that can be shown, U+D800 for one that
// cannot (a lone surrogate, a control or an invisible character).
QString DescribeCharacter(char32_t code_point) {
  const QString name =
      QStringLiteral("U+") + QStringLiteral("%1").arg(static_cast<uint>(code_point), 4, 16, QLatin1Char('0')).toUpper();
  const bool showable = QChar::isPrint(code_point) && !QChar::isSurrogate(code_point) && !QChar::isSpace(code_point);
  if (!showable) return name;
  return QStringLiteral(u"「%1」(%2)").arg(QString::fromUcs4(&code_point, 1), name);
}

// The line of the warning for one field, listing its first characters that
// the file cannot carry, distinct and in order.
QString DescribeField(const QString& field, const std::vector<Unencodable>& found) {
  QStringList listed;
  std::vector<char32_t> seen;
  for (const Unencodable& character : found) {
    if (std::find(seen.begin(), seen.end(), character.code_point) != seen.end()) continue;
    if (static_cast<int>(seen.size()) == kListedCharacters) {
      listed << QStringLiteral(u"ほか");
      break;
    }
    seen.push_back(character.code_point);
    listed << DescribeCharacter(character.code_point);
  }
  return QStringLiteral(u"%1: %2").arg(field, listed.join(QStringLiteral(u"、")));
}

// The password is a secret: its line gives the positions of the characters,
// never the characters themselves.
QString DescribePasswordField(const std::vector<Unencodable>& found) {
  QStringList listed;
  for (const Unencodable& character : found) {
    if (listed.size() == kListedCharacters) {
      listed << QStringLiteral(u"ほか");
      break;
    }
    listed << QStringLiteral(u"%1文字目").arg(character.position + 1);
  }
  return QStringLiteral(u"PassWord: %1（PassWordの文字は表示しません）").arg(listed.join(QStringLiteral(u"、")));
}

}  // namespace

SaveOption::SaveOption(FormMain& main_window)
    : Form(FormBorder::FixedToolWindow, kClientWidth, kClientHeight), main_window_(main_window) {
  setObjectName(QStringLiteral("SaveOption"));
  SetCaption(QStringLiteral(u"設定"));
  QWidget* client = Client();

  // Created in tab order; the frames and the labels take no focus.
  Hyouji = MakeFrame(client, "Hyouji", QStringLiteral(u"表示設定"), 120, 120, 2655, 975);
  Hyouji1 = MakeOption(Hyouji, "Hyouji1", 120, 240);
  Hyoujitext1 = MakeLabel(Hyouji, "Hyoujitext1", QStringLiteral(u"タイムスタンプ表示"), 480, 240);
  Hyouji2 = MakeOption(Hyouji, "Hyouji2", 120, 480);
  Hyoujitext2 = MakeLabel(Hyouji, "Hyoujitext2", QStringLiteral(u"スタッフロール表示"), 480, 480);
  Hyouji3 = MakeOption(Hyouji, "Hyouji3", 120, 720);
  Hyoujitext3 = MakeLabel(Hyouji, "Hyoujitext3", QStringLiteral(u"なし"), 480, 720);

  DeleteFile = MakeFrame(client, "DeleteFile", QStringLiteral(u"ファイルの消去"), 120, 1320, 2655, 735);
  OptionDeleteFile1 = MakeOption(DeleteFile, "OptionDeleteFile1", 120, 240);
  DeleteFiletext1 = MakeLabel(DeleteFile, "DeleteFiletext1", QStringLiteral(u"消去する"), 480, 240);
  DeleteFiletext2 = MakeLabel(DeleteFile, "DeleteFiletext2", QStringLiteral(u"消去しない"), 480, 480);
  // In the window's own coordinates where (120, 480) of the frame lies, and
  // above the frame, so that it looks like a member of it.
  OptionDeleteFile2 = MakeOption(client, "OptionDeleteFile2", 240, 1800);
  OptionDeleteFile2->raise();

  PassWord = MakeFrame(client, "PassWord", QStringLiteral(u"PassWord"), 120, 2280, 2655, 615);
  PassWordText = new TextBox(PassWord);
  PassWordText->setObjectName(QStringLiteral("PassWordText"));
  PlaceTwips(PassWordText, 240, 240, 2175, 270);
  PassWordText->SetMaskCharacter(QLatin1Char('*'));
  PassWordText->setToolTip(QStringLiteral(u"空欄の場合はPassWordをかけません。"));

  NameForScreenReaders(Hyouji1, Hyoujitext1, Hyouji);
  NameForScreenReaders(Hyouji2, Hyoujitext2, Hyouji);
  NameForScreenReaders(Hyouji3, Hyoujitext3, Hyouji);
  NameForScreenReaders(OptionDeleteFile1, DeleteFiletext1, DeleteFile);
  NameForScreenReaders(OptionDeleteFile2, DeleteFiletext2, DeleteFile);
  // Its tooltip is what a screen reader gives as its description.
  PassWordText->setAccessibleName(PassWord->title());

  OK = new CommandButton(client);
  OK->setObjectName(QStringLiteral("OK"));
  OK->setText(QStringLiteral(u"OK"));
  PlaceTwips(OK, 1200, 3000, 735, 375);
  Cancel = new CommandButton(client);
  Cancel->setObjectName(QStringLiteral("Cancel"));
  Cancel->setText(QStringLiteral(u"Cancel"));
  PlaceTwips(Cancel, 2040, 3000, 735, 375);
  Try = new CommandButton(client);
  Try->setObjectName(QStringLiteral("Try"));
  Try->setText(QStringLiteral(u"試す"));
  PlaceTwips(Try, 120, 3000, 735, 375);
  Try->setAccessibleName(QStringLiteral(u"試す"));
  Try->setAccessibleDescription(QStringLiteral(u"保存する前に、受け取った人に見えるとおりに表示します"));

  setTabOrder(Hyouji1, Hyouji2);
  setTabOrder(Hyouji2, Hyouji3);
  setTabOrder(Hyouji3, OptionDeleteFile1);
  setTabOrder(OptionDeleteFile1, OptionDeleteFile2);
  setTabOrder(OptionDeleteFile2, PassWordText);
  setTabOrder(PassWordText, OK);
  setTabOrder(OK, Cancel);
  setTabOrder(Cancel, Try);

  connect(Hyouji1, &OptionButton::clicked, this, &SaveOption::Hyouji1Click);
  connect(Hyouji2, &OptionButton::clicked, this, &SaveOption::Hyouji2Click);
  connect(Hyouji3, &OptionButton::clicked, this, &SaveOption::Hyouji3Click);
  connect(OptionDeleteFile1, &OptionButton::clicked, this, &SaveOption::OptionDeleteFile1Click);
  connect(OptionDeleteFile2, &OptionButton::clicked, this, &SaveOption::OptionDeleteFile2Click);
  connect(Hyoujitext1, &Label::Clicked, this, &SaveOption::Hyouji1Click);
  connect(Hyoujitext2, &Label::Clicked, this, &SaveOption::Hyouji2Click);
  connect(Hyoujitext3, &Label::Clicked, this, &SaveOption::Hyouji3Click);
  connect(DeleteFiletext1, &Label::Clicked, this, &SaveOption::OptionDeleteFile1Click);
  connect(DeleteFiletext2, &Label::Clicked, this, &SaveOption::OptionDeleteFile2Click);
  connect(PassWordText, &QLineEdit::textChanged, this, &SaveOption::PassWordTextChange);
  connect(OK, &CommandButton::clicked, this, &SaveOption::OKClick);
  connect(Cancel, &CommandButton::clicked, this, &SaveOption::CancelClick);
  connect(Try, &CommandButton::clicked, this, &SaveOption::TryClick);
}

SaveOption::~SaveOption() = default;

void SaveOption::OnLoad() {
  InitFileDialog(dialog_record_, u"Dtrsファイル|*.dtrs", u"");

  record_.SavePath.clear();
  record_.SourceText.clear();
  // The key this installation uses; a key file that cannot be used is kept
  // as the failure that OK reports, so that nothing is written with it.
  key_failure_ = nullptr;
  try {
    LoadProgramCodeTable(record_);
  } catch (const std::exception&) {
    key_failure_ = std::current_exception();
  }
  record_.DisplayMode = 3;
  record_.DeleteMode = 2;
  record_.PassWordValue.clear();

  Hyouji1->SetSelected(false);
  Hyouji2->SetSelected(false);
  Hyouji3->SetSelected(true);
  OptionDeleteFile1->SetSelected(false);
  OptionDeleteFile2->SetSelected(true);
  PassWordText->SetText(QString());
  // The window object outlives its loads and would keep the focus where it
  // was when it closed; a new load starts at the first control in tab order.
  Hyouji1->setFocus();
}

void SaveOption::Hyouji1Click() {
  record_.DisplayMode = 1;
  Hyouji1->SetSelected(true);
  Hyouji2->SetSelected(false);
  Hyouji3->SetSelected(false);
}

void SaveOption::Hyouji2Click() {
  record_.DisplayMode = 2;
  Hyouji1->SetSelected(false);
  Hyouji2->SetSelected(true);
  Hyouji3->SetSelected(false);
}

void SaveOption::Hyouji3Click() {
  record_.DisplayMode = 3;
  Hyouji1->SetSelected(false);
  Hyouji2->SetSelected(false);
  Hyouji3->SetSelected(true);
}

void SaveOption::OptionDeleteFile1Click() {
  record_.DeleteMode = 1;
  OptionDeleteFile1->SetSelected(true);
  OptionDeleteFile2->SetSelected(false);
}

void SaveOption::OptionDeleteFile2Click() {
  record_.DeleteMode = 2;
  OptionDeleteFile1->SetSelected(false);
  OptionDeleteFile2->SetSelected(true);
}

void SaveOption::PassWordTextChange() { record_.PassWordValue = PassWordText->Text().toStdU16String(); }

bool SaveOption::ConfirmUnencodableCharacters(const QString& text, const QString& name, const QString& question) {
  QStringList fields;
  if (const auto found = FindUnencodable(text); !found.empty()) fields << DescribeField(QStringLiteral(u"本文"), found);
  if (const auto found = FindUnencodable(name); !found.empty()) fields << DescribeField(QStringLiteral(u"名前"), found);
  if (const auto found = FindUnencodable(PassWordText->Text()); !found.empty()) fields << DescribePasswordField(found);
  if (fields.isEmpty()) return true;
  const QString message = QStringLiteral(u"メッセージファイルに保存できない文字があります。"
                                         u"保存すると、これらの文字は「?」または似た別の文字に置き換わります。\n\n") +
                          fields.join(QLatin1Char('\n')) + QStringLiteral(u"\n\n") +
                          (question.isEmpty() ? QStringLiteral(u"このまま保存しますか？") : question);
  return CurrentPrompts().ConfirmBox(this, message, ProgramTitle());
}

void SaveOption::OKClick() {
  RunGuarded(this, QStringLiteral(u"ファイルを保存できませんでした。"), [this] {
    if (key_failure_) std::rethrow_exception(key_failure_);

    const QString checked_text = main_window_.Text->Tag;
    const QString checked_name = main_window_.NameBox->Tag;
    if (!ConfirmUnencodableCharacters(checked_text, checked_name)) return;

    record_.SavePath = ShowSaveDialog(this, dialog_record_, u"名前を付けて保存する");
    if (record_.SavePath.empty()) return;
    // Ending the program from the main window while the save dialog was open
    // discards the dialog without writing anything.
    if (IsProgramEnding()) return;

    // The save item may have been chosen again while the save dialog was
    // open; a snapshot that changed meanwhile is checked again.
    const QString text = main_window_.Text->Tag;
    const QString name = main_window_.NameBox->Tag;
    if ((text != checked_text || name != checked_name) && !ConfirmUnencodableCharacters(text, name)) return;

    record_.SourceText = text.toStdU16String();
    record_.SenderName = name.toStdU16String();
    EncodeMessageFile(record_);
    main_window_.SetCaption(QString::fromStdU16String(record_.SavePath));
    UnloadForm();
  });
}

void SaveOption::CancelClick() { UnloadForm(); }

void SaveOption::TryClick() {
  const FormMain::MessagePreviewer previewer = main_window_.messagePreviewer();
  if (!previewer) return;
  RunGuarded(this, QStringLiteral(u"プレビューを表示できませんでした。"), [&] {
    // The snapshot that OK would save now, with the choices made so far; the
    // dialog's own record is not touched.
    const QString text = main_window_.Text->Tag;
    const QString name = main_window_.NameBox->Tag;
    if (!ConfirmUnencodableCharacters(text, name, QStringLiteral(u"受け取った人に見えるとおりに試しますか？"))) return;
    MessageRecord message;
    message.SourceText = text.toStdU16String();
    message.SenderName = name.toStdU16String();
    message.DisplayMode = record_.DisplayMode;
    message.DeleteMode = record_.DeleteMode;
    previewer(message, Try);
  });
}

}  // namespace tegami
