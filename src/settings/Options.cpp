/*
 * Shows two delays from the settings file as text and writes them back once both convert. OnLoad
 * fills the boxes from the file, or from the defaults when there is no file. OK and the Enter key
 * both end in Accept, which passes each box through ConvertBox before anything is written.
 * settings_ is the dialog's own copy and is replaced only by a load or after a successful write,
 * so a rejected or unsaved entry leaves it alone.
 */
#include "settings/Options.h"

#include <QKeyEvent>
#include <QString>

#include "system/FileError.h"
#include "platform/Fonts.h"
#include "platform/HandlerGuard.h"
#include "platform/Prompts.h"
#include "platform/Twips.h"

namespace tegami {
namespace {

const QString kCaption = QStringLiteral(u"速度変更");
const QString kTimeStamp = QStringLiteral(u"タイムスタンプ");
const QString kStaffScroll = QStringLiteral(u"スタッフスクロール");

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// The boxes have no length limit: a message quotes only the start of a long
// text, so that it stays a small box whatever was typed or pasted.
QString Quoted(const QString& text) {
  // Counted in UTF-16 units, not characters. If the 24th unit is the first half of a surrogate
  // pair, the cut moves back to 23 so that the pair is not split.
  constexpr qsizetype kShown = 24;
  if (text.size() <= kShown) return text;
  const qsizetype cut = text.at(kShown - 1).isHighSurrogate() ? kShown - 1 : kShown;
  return text.left(cut) + QChar(u'…');
}

}  // namespace

Options::Options() : Form(FormBorder::FixedToolWindow, 4695, 840) {
  SetCaption(kCaption);
  setFont(GothicFont());

  Frame1[0] = new Frame(Client());
  Frame1[0]->setTitle(kTimeStamp);
  PlaceTwips(Frame1[0], 240, 120, 1575, 615);
  TStext = new TextBox(Frame1[0]);
  PlaceTwips(TStext, 480, 240, 495, 270);

  Frame1[1] = new Frame(Client());
  Frame1[1]->setTitle(kStaffScroll);
  PlaceTwips(Frame1[1], 2040, 120, 1815, 615);
  SStext = new TextBox(Frame1[1]);
  PlaceTwips(SStext, 600, 240, 495, 270);

  // A screen reader announces each box by its frame's caption, and what
  // the number means.
  TStext->setAccessibleName(kTimeStamp);
  SStext->setAccessibleName(kStaffScroll);
  TStext->setAccessibleDescription(QStringLiteral(u"タイムスタンプ表示の 1 文字ごとの待ち時間（ミリ秒）"));
  SStext->setAccessibleDescription(QStringLiteral(u"スタッフロールの 1 コマごとの待ち時間（ミリ秒）"));

  OK = new CommandButton(Client());
  OK->setText(QStringLiteral("OK"));
  PlaceTwips(OK, 3960, 480, 615, 255);

  setTabOrder(TStext, SStext);
  setTabOrder(SStext, OK);

  connect(OK, &CommandButton::clicked, this, [this] { Accept(); });
  connect(TStext, &TextBox::KeyPress, this, &Options::OnKeyPress);
  connect(SStext, &TextBox::KeyPress, this, &Options::OnKeyPress);
}

void Options::OnLoad() {
  TStext->clear();
  SStext->clear();
  TStext->setFocus(Qt::OtherFocusReason);

  QString problem;
  try {
    // Read into a local: a failure at the second value leaves the first already stored, and
    // settings_ must not end up with half a pair.
    SpeedSettings read;
    ReadProgramSettings(read);
    settings_ = read;
    TStext->SetText(QString::number(settings_.TimeStampDelay));
    SStext->SetText(QString::number(settings_.StaffScrollDelay));
    return;
  } catch (const SettingsFileMissing&) {
    // This handler has to stand before the one for the base class, which would otherwise catch a
    // missing file as well and report it instead of creating it.
    settings_ = SpeedSettings{};
    TStext->SetText(QString::number(settings_.TimeStampDelay));
    SStext->SetText(QString::number(settings_.StaffScrollDelay));
  } catch (const SettingsFileError& error) {
    problem = Utf8("速度の設定を読み込めませんでした。\n") + Utf8(error.what());
  }
  // Reached only after a failure. An empty text here means the file was missing, so it is created
  // from the defaults just set; an unreadable file is never written to.
  if (problem.isEmpty()) {
    RunGuarded(this, Utf8("速度の設定ファイルを作成できませんでした。"), [&] { WriteProgramSettings(settings_); });
  } else {
    CurrentPrompts().MessageBox(this, problem, ProgramTitle());
  }
}

void Options::keyPressEvent(QKeyEvent* event) {
  // Escape closes the dialog as its close button does: nothing is written.
  // The boxes and the button leave it to the window.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    UnloadForm();
    return;
  }
  Form::keyPressEvent(event);
}

void Options::OnKeyPress(char16_t code) {
  if (code == u'\r') Accept();
}

bool Options::ConvertBox(TextBox* box, const QString& name, std::int32_t& into) {
  const auto value = ConvertSpeedText(box->Text().toStdU16String());
  if (value) {
    into = *value;
    return true;
  }
  // Both texts go into one arg() call, which fills the places in a single pass: a "%1" typed into
  // the box is shown as typed and not replaced.
  CurrentPrompts().MessageBox(
      this,
      QStringLiteral(u"%1の値「%2」は使えません。\n-2147483648 から 2147483647 までの数（ミリ秒）を半角で入力してください。"
                     u"小数は整数に丸めます。")
          .arg(name, Quoted(box->Text())),
      ProgramTitle());
  box->setFocus(Qt::OtherFocusReason);
  box->selectAll();
  return false;
}

void Options::Accept() {
  // Filled box by box, and the first box that fails ends the attempt, so one message appears at a
  // time.
  SpeedSettings accepted;
  if (!ConvertBox(TStext, kTimeStamp, accepted.TimeStampDelay)) return;
  if (!ConvertBox(SStext, kStaffScroll, accepted.StaffScrollDelay)) return;
  const bool written = RunGuarded(this, Utf8("速度の設定を保存できませんでした。"),
                                  [&] { WriteProgramSettings(accepted); });
  if (!written) return;
  // Taken over only once the file is written; after a failed write Settings() still gives the
  // earlier pair.
  settings_ = accepted;
  UnloadForm();
}

}  // namespace tegami
