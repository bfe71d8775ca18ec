/*
 * Shows which key is in use and carries out the three ways to change it. The dialog keeps no key
 * between clicks: handlers read the state anew from the files with ReadKeyInUse, ask through
 * CurrentPrompts, and run the steps that may fail inside RunGuarded, whose false result ends the
 * handler. A new and a loaded key both go through PutInUse, while going back to the built-in key
 * moves the file aside. Refresh runs after such a change, failed or not, and before success is
 * reported.
 */
#include "settings/KeyDialog.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <optional>
#include <system_error>

#include "codec/KeyFile.h"
#include "keygen/KeyGenerator.h"
#include "keygen/KeyInstall.h"
#include "platform/Fonts.h"
#include "platform/HandlerGuard.h"
#include "platform/Prompts.h"
#include "platform/Twips.h"
#include "system/NativePath.h"
#include "system/SettingsDirectory.h"

namespace tegami {
namespace {

const QString kCaption = QStringLiteral(u"鍵");
const QString kBuiltInKind = QStringLiteral(u"共通の鍵（組み込み）");
const QString kGroupKind = QStringLiteral(u"グループの鍵");
const QString kKindPrefix = QStringLiteral(u"使っている鍵: ");
const QString kFingerprintPrefix = QStringLiteral(u"指紋: ");
const QString kKeyFileLabel = QStringLiteral(u"鍵ファイル:");
const QString kKeyPlaceLabel = QStringLiteral(u"鍵の置き場所:");
const QString kPlaceName = QStringLiteral(u"鍵ファイルの場所");
const QString kNewKey = QStringLiteral(u"新しい鍵を作る…");
const QString kLoadKey = QStringLiteral(u"鍵を読み込む…");
const QString kBuiltInKey = QStringLiteral(u"共通の鍵に戻す");
const QString kClose = QStringLiteral(u"閉じる");
const QString kSaveTitle = QStringLiteral(u"グループに渡す鍵ファイルを保存する");
const QString kOpenTitle = QStringLiteral(u"鍵ファイルを開く");
const QString kKeyFiles = QStringLiteral(u"鍵ファイル");
const QString kBackupKept = QStringLiteral(u"今の鍵のファイルは消さずに、同じフォルダーにバックアップとして残します"
                                           u"（その鍵で書かれた手紙を読むのに要ります）。");

QString Shown(const std::filesystem::path& path) { return QString::fromStdU16String(PathText(path)); }

QString ShownFingerprint(const MessageRecord& key) { return QString::fromStdString(KeyFingerprint(key)); }

// Begins with its own blank line, so that callers can append it to a message unconditionally: with
// no backup it adds nothing.
QString BackupLine(const std::filesystem::path& backup) {
  if (backup.empty()) return {};
  return QStringLiteral(u"\n\n前の鍵は「%1」に残しました。").arg(Shown(backup));
}

// Whether two paths name the same place, whether or not a file is there.
bool SamePlace(const std::filesystem::path& a, const std::filesystem::path& b) {
  // Only the folders are resolved, since weakly_canonical accepts a path whose end does not exist
  // yet; "/a/./key" and "/a/key" are therefore the same place. The file name is compared as
  // written. A folder that cannot be resolved counts as a different place.
  std::error_code a_error;
  std::error_code b_error;
  const std::filesystem::path a_folder = std::filesystem::weakly_canonical(a.parent_path(), a_error);
  const std::filesystem::path b_folder = std::filesystem::weakly_canonical(b.parent_path(), b_error);
  return !a_error && !b_error && a_folder == b_folder && a.filename() == b.filename();
}

// The key in use: the built-in one when there is no key file, else the key
// file's key, or why it cannot be read.
struct KeyInUse {
  std::filesystem::path file;  // with no key file, where a key would be written
  bool built_in = true;
  // Empty for the built-in key and also for a key file that cannot be read, so an empty value
  // alone does not mean the built-in key; `built_in` tells the two apart.
  std::optional<MessageRecord> key;  // a group key that reads
  QString problem;                   // a group key that does not
};

// Reads the file on each call, so the result holds only for that moment. A KeyFileError becomes
// the text in `problem`, with `built_in` already false: a broken key file never passes for the
// built-in key.
KeyInUse ReadKeyInUse() {
  KeyInUse in_use;
  const std::optional<std::filesystem::path> file = KeyFileInUse();
  in_use.file = file.value_or(KeyFileToWrite());
  if (!file) return in_use;
  in_use.built_in = false;
  try {
    // Filled apart from the result, so that a load that throws halfway leaves `in_use.key` empty.
    MessageRecord key;
    LoadKeyFile(in_use.file, key);
    in_use.key = key;
  } catch (const KeyFileError& error) {
    in_use.problem = QString::fromUtf8(error.what());
  }
  return in_use;
}

// A screen reader announces the window as a dialog, as it does Qt's own.
QAccessibleInterface* AccessibleKeyDialog(const QString& class_name, QObject* object) {
  // Qt asks the factory about objects of other classes too; null leaves those to the other
  // factories. The name carries the namespace because Qt's meta-object gives it that way.
  if (class_name != QLatin1String("tegami::KeyDialog") || !object->isWidgetType()) return nullptr;
  return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
}

}  // namespace

KeyDialog::KeyDialog(QWidget& owner) : Form(FormBorder::FixedToolWindow, 7200, 3600) {
  // A static initializer, so the factory is installed once, with the first dialog, however many
  // are made later.
  static const bool accessible_factory = (QAccessible::installFactory(AccessibleKeyDialog), true);
  (void)accessible_factory;
  // Owned by the main window: kept above it, and modal while it is shown.
  setParent(&owner, windowFlags());
  setWindowModality(Qt::ApplicationModal);
  setObjectName(QStringLiteral("KeyDialog"));
  SetCaption(kCaption);
  setFont(GothicFont());
  QWidget* client = Client();

  KeyKind = new Label(client);
  KeyKind->setObjectName(QStringLiteral("KeyKind"));
  KeyKind->move(TwipsToPixels(240), TwipsToPixels(240));
  Fingerprint = new Label(client);
  Fingerprint->setObjectName(QStringLiteral("Fingerprint"));
  Fingerprint->move(TwipsToPixels(240), TwipsToPixels(570));

  KeyPlaceLabel = new Label(client);
  KeyPlaceLabel->setObjectName(QStringLiteral("KeyPlaceLabel"));
  KeyPlaceLabel->move(TwipsToPixels(240), TwipsToPixels(930));
  KeyPlace = new TextBox(client);
  KeyPlace->setObjectName(QStringLiteral("KeyPlace"));
  KeyPlace->setReadOnly(true);
  // The label beside the box changes between two captions in Refresh; this name stays the same for
  // both.
  KeyPlace->setAccessibleName(kPlaceName);
  KeyPlaceLabel->setBuddy(KeyPlace);
  PlaceTwips(KeyPlace, 1560, 900, 5400, 300);

  Problem = new QLabel(client);
  Problem->setObjectName(QStringLiteral("Problem"));
  // The text of a read error is shown as it stands, even if it holds characters that look like
  // markup.
  Problem->setTextFormat(Qt::PlainText);
  Problem->setWordWrap(true);
  Problem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // In pixels this is 16, 88, 448 and 72. The box ends at 1320 + 1080 = 2400 twips, just above the
  // buttons at 2520, so a taller one would run into them.
  PlaceTwips(Problem, 240, 1320, 6720, 1080);

  // Sets what the buttons share, among it the height of 375 twips (25 pixels). Left plus width
  // comes to 6960 for both BuiltInKey (4800 + 2160) and CloseButton (5880 + 1080), which lines up
  // their right edges with the path box.
  const auto button = [client](const char* name, const QString& caption, int left, int top, int width) {
    auto* made = new CommandButton(client);
    made->setObjectName(QString::fromLatin1(name));
    made->setText(caption);
    PlaceTwips(made, left, top, width, 375);
    return made;
  };
  NewKey = button("NewKey", kNewKey, 240, 2520, 2160);
  LoadKey = button("LoadKey", kLoadKey, 2520, 2520, 2160);
  BuiltInKey = button("BuiltInKey", kBuiltInKey, 4800, 2520, 2160);
  CloseButton = button("CloseButton", kClose, 5880, 3060, 1080);

  // KeyPlace was created before the buttons and would come first by default. The calls build one
  // chain, each starting from the widget the previous call placed, so their order matters.
  setTabOrder(NewKey, LoadKey);
  setTabOrder(LoadKey, BuiltInKey);
  setTabOrder(BuiltInKey, KeyPlace);
  setTabOrder(KeyPlace, CloseButton);

  connect(NewKey, &CommandButton::clicked, this, &KeyDialog::NewKeyClick);
  connect(LoadKey, &CommandButton::clicked, this, &KeyDialog::LoadKeyClick);
  connect(BuiltInKey, &CommandButton::clicked, this, &KeyDialog::BuiltInKeyClick);
  connect(CloseButton, &CommandButton::clicked, this, [this] { UnloadForm(); });
}

void KeyDialog::OnLoad() {
  Refresh();
  // NewKey stays enabled whatever key is in use, so it can take the focus in every state, unlike
  // BuiltInKey.
  NewKey->setFocus(Qt::OtherFocusReason);
}

void KeyDialog::keyPressEvent(QKeyEvent* event) {
  // Escape together with a modifier is not taken here and goes on to Form like other keys.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    UnloadForm();
    return;
  }
  Form::keyPressEvent(event);
}

// Sets every changing part of the window from one reading of the files, so the labels cannot
// contradict each other. Call it after any attempt to change the key.
void KeyDialog::Refresh() {
  const KeyInUse in_use = ReadKeyInUse();
  KeyKind->SetCaption(kKindPrefix + (in_use.built_in ? kBuiltInKind : kGroupKind));
  Fingerprint->SetCaption(kFingerprintPrefix + (in_use.key ? ShownFingerprint(*in_use.key) : QStringLiteral(u"—")));
  // Hidden for a broken key file as well, which has no fingerprint to show.
  Fingerprint->setVisible(in_use.key.has_value());
  KeyPlaceLabel->SetCaption(in_use.built_in ? kKeyPlaceLabel : kKeyFileLabel);
  KeyPlace->SetText(Shown(in_use.file));
  // A path longer than the box shows its beginning, not its end.
  KeyPlace->setCursorPosition(0);
  Problem->setText(in_use.problem.isEmpty()
                       ? QString()
                       : QStringLiteral(u"この鍵ファイルを読み込めません。手紙を書くことも読むこともできません。"
                                        u"鍵を読み込み直すか、共通の鍵に戻してください。\n") +
                             in_use.problem);
  Problem->setVisible(!in_use.problem.isEmpty());
  // A disabled button would drop the focus to nowhere.
  if (in_use.built_in && BuiltInKey->hasFocus()) NewKey->setFocus(Qt::OtherFocusReason);
  // Stays enabled for a key file that cannot be read: going back to the built-in key is one of the
  // two ways out that the problem text offers.
  BuiltInKey->setEnabled(!in_use.built_in);
}

FileDialogRequest KeyDialog::KeyFileRequest(FileDialogRequest::Kind kind, const QString& title) {
  FileDialogRequest request;
  request.kind = kind;
  request.owner = this;
  request.title = title;
  // The pattern names no extension, so DefaultSuffix in QtPrompts.cpp finds none and Qt's dialog
  // saves the name just as it was typed.
  request.filters = {{kKeyFiles, QStringLiteral("*")}};
  request.path_must_exist = true;
  return request;
}

std::filesystem::path KeyDialog::AskWhereToSaveTheCopy() {
  FileDialogRequest request = KeyFileRequest(FileDialogRequest::Save, kSaveTitle);
  // An existing file is refused below rather than overwritten: it may be an
  // earlier key that letters still need.
  request.overwrite_prompt = false;
  // Asks again after each refused path; only an accepted path or an empty answer leaves the loop.
  for (;;) {
    const QString chosen = CurrentPrompts().ChooseFile(request);
    // The answer is also empty while the program is ending, so the loop cannot keep it from
    // ending.
    if (chosen.isEmpty()) return {};
    const std::filesystem::path path = NativePath(chosen.toStdU16String());
    // Tested before the check for an existing file, so that choosing the key in use gives this
    // reason and not the advice to pick another name. Both places are compared because the place
    // to write to may differ from KeyFilePath.
    if (SamePlace(path, KeyFileToWrite()) || SamePlace(path, KeyFilePath())) {
      CurrentPrompts().MessageBox(this,
                                  QStringLiteral(u"「%1」は Tegami が使う鍵の場所です。"
                                                 u"グループに渡す鍵ファイルは別の場所に保存してください。")
                                      .arg(chosen),
                                  ProgramTitle());
      continue;
    }
    if (SomethingAt(path)) {
      CurrentPrompts().MessageBox(
          this,
          QStringLiteral(u"「%1」は既にあります。鍵ファイルは上書きしません。別の名前を選んでください。").arg(chosen),
          ProgramTitle());
      continue;
    }
    return path;
  }
}

void KeyDialog::NewKeyClick() {
  const KeyInUse in_use = ReadKeyInUse();
  // A group key that cannot be read also asks first, since its file is replaced too.
  if (!in_use.built_in &&
      !CurrentPrompts().ConfirmBox(this,
                                   QStringLiteral(u"新しい鍵を作って、今のグループの鍵の代わりに使います。\n") +
                                       kBackupKept + QStringLiteral(u"\n\n続けますか？"),
                                   ProgramTitle())) {
    return;
  }
  // The key exists only in memory until the copy is written; cancelling the save dialog drops it
  // and leaves the key in use as it was.
  MessageRecord key;
  if (!RunGuarded(this, QStringLiteral(u"新しい鍵を作れませんでした。"), [&] { key = MakeRandomKey(KeyForm::kShipped); })) {
    return;
  }
  const std::filesystem::path copy = AskWhereToSaveTheCopy();
  if (copy.empty()) return;
  // The copy comes before the switch. If the switch then fails, the saved file can still be loaded
  // later, as the failure text below says; the other way round, a failed save would leave a key in
  // use with no copy to hand out.
  if (!RunGuarded(this, QStringLiteral(u"鍵ファイルを保存できませんでした。鍵は変えていません。"),
                  [&] { WriteNewKeyFile(copy, key); })) {
    return;
  }
  const std::optional<std::filesystem::path> backup =
      PutInUse(key, QStringLiteral(u"新しい鍵を使い始められませんでした。今までの鍵をそのまま使います。\n"
                                   u"保存した「%1」は、後から「鍵を読み込む…」で使い始められます。")
                        .arg(Shown(copy)));
  // Tests the optional, not the path in it: an empty path means success with nothing to back up.
  if (!backup) return;
  // The three texts are filled in at one pass, so a path that itself holds "%1" stays intact. The
  // backup line is appended afterwards and is not searched for places.
  CurrentPrompts().MessageBox(
      this,
      QStringLiteral(u"新しい鍵を作って、使い始めました。\n%1%2\n\n"
                     u"グループの人に「%3」を、手紙とは別の安全な方法で渡してください。"
                     u"受け取った人は「オプション → 鍵…」の「鍵を読み込む…」で使い始め、指紋を見比べます。")
              .arg(kFingerprintPrefix, ShownFingerprint(key), Shown(copy)) +
          BackupLine(*backup),
      ProgramTitle());
}

void KeyDialog::LoadKeyClick() {
  FileDialogRequest request = KeyFileRequest(FileDialogRequest::Open, kOpenTitle);
  request.file_must_exist = true;
  const QString chosen = CurrentPrompts().ChooseFile(request);
  if (chosen.isEmpty()) return;

  // From here on the record in memory is used, not the chosen file: what the user confirms by its
  // fingerprint is what PutInUse gets, even if the file changes while the question is open.
  MessageRecord key;
  if (!RunGuarded(this, QStringLiteral(u"鍵ファイルを読み込めませんでした。鍵は変えていません。"),
                  [&] { LoadKeyFile(NativePath(chosen.toStdU16String()), key); })) {
    return;
  }
  const KeyInUse in_use = ReadKeyInUse();
  // With the built-in key or a broken key file there is nothing to compare, and the question
  // follows.
  if (in_use.key && SameKey(*in_use.key, key)) {
    CurrentPrompts().MessageBox(
        this, QStringLiteral(u"この鍵は既に使っています（%1%2）。").arg(kFingerprintPrefix, ShownFingerprint(key)),
        ProgramTitle());
    return;
  }
  // The note about the backup is added whenever a key file is in place, readable or not.
  const QString question = QStringLiteral(u"この鍵を使い始めますか？\n\n%1%2\n\n"
                                          u"鍵を渡してくれた人の指紋と、電話や対面など手紙とは別の方法で見比べてください。"
                                          u"違っていたら、使い始めないでください。")
                               .arg(kFingerprintPrefix, ShownFingerprint(key)) +
                           (in_use.built_in ? QString() : QStringLiteral(u"\n") + kBackupKept);
  if (!CurrentPrompts().ConfirmBox(this, question, ProgramTitle())) return;

  const std::optional<std::filesystem::path> backup =
      PutInUse(key, QStringLiteral(u"鍵を使い始められませんでした。今までの鍵をそのまま使います。"));
  if (!backup) return;
  CurrentPrompts().MessageBox(
      this, QStringLiteral(u"鍵を使い始めました。\n%1%2").arg(kFingerprintPrefix, ShownFingerprint(key)) + BackupLine(*backup),
      ProgramTitle());
}

std::optional<std::filesystem::path> KeyDialog::PutInUse(const MessageRecord& key, const QString& failure) {
  std::filesystem::path backup;
  const bool done = RunGuarded(this, failure, [&] {
    // The user's configuration folder, for its owner only, when writes go
    // there and it is missing.
    MakeSettingsDirectory();
    // Comes after the folder is made, which the key file needs to be written. If either step
    // throws, `backup` keeps its empty value and `done` tells the failure.
    backup = PutKeyInUse(KeyFileToWrite(), key);
  });
  // Also after a failure, so that the window shows what the files hold now, wherever the steps
  // stopped.
  Refresh();
  if (!done) return std::nullopt;
  return backup;
}

void KeyDialog::BuiltInKeyClick() {
  const KeyInUse in_use = ReadKeyInUse();
  // The button is disabled for the built-in key, but the key file may have gone since the last
  // Refresh; then there is nothing to move and only the window is brought up to date.
  if (in_use.built_in) {
    Refresh();
    return;
  }
  if (!CurrentPrompts().ConfirmBox(this,
                                   QStringLiteral(u"共通の鍵（組み込み）に戻しますか？\n\n"
                                                  u"グループの鍵のファイルは消さずに、同じフォルダーにバックアップとして残します。"
                                                  u"グループの鍵で書かれた手紙は、その鍵をもう一度読み込むまで読めません。"),
                                   ProgramTitle())) {
    return;
  }
  std::filesystem::path backup;
  // Moves the file that was found in use at the click, not KeyFileToWrite(), which can name
  // another place.
  const bool done = RunGuarded(this, QStringLiteral(u"共通の鍵に戻せませんでした。"),
                               [&] { backup = StopUsingKeyFile(in_use.file); });
  Refresh();
  if (!done) return;
  CurrentPrompts().MessageBox(this,
                              QStringLiteral(u"共通の鍵（組み込み）に戻しました。\n"
                                             u"グループの鍵のファイルは「%1」に残してあります。")
                                  .arg(Shown(backup)),
                              ProgramTitle());
}

}  // namespace tegami
