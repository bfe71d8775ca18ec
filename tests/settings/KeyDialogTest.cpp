/*
 * The tests put real key files in a temporary program folder, drive the key window with simulated
 * clicks and keys, and compare the captions, the messages and the bytes on disk afterwards.
 * Answers to the window's questions are queued in a scripted prompt before each click, because the
 * click handler asks while the click is still being delivered. A second temporary folder stands
 * for places outside the program: copies handed to the group and files received from it. The
 * window is expected to take its state from the key file when it is shown, so a test that changes
 * the file behind its back has to reopen it. Prompt records pile up for the whole test, so counts
 * and positions in them cover every earlier click too.
 */
#include "settings/KeyDialog.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <string>

#include "codec/CodecTestSupport.h"
#include "codec/KeyFile.h"
#include "platform/Fonts.h"
#include "system/NativePath.h"
#include "system/ProgramDirectory.h"
#include "support/AccessibleTree.h"
#include "support/ScriptedPrompts.h"
#include "support/SystemSupport.h"
#include "support/TempDirectory.h"

// Failed checks print the text itself, and so do the notes streamed to them.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
// Both helpers stand in the global namespace with QString itself, so argument-dependent lookup
// finds them from inside gtest's own templates. Moved into the tests' namespace they would no
// longer be found that way.
inline std::ostream& operator<<(std::ostream& out, const QString& text) { return out << text.toStdString(); }

namespace tegami {
namespace {

using testing::BuiltInKey;
using testing::ListFolder;
using testing::NextTabStop;
using testing::PromptRequest;
using testing::ReadFileBytes;
using testing::ScriptedPrompts;
using testing::Shown;
using testing::TempDirectory;
using testing::WriteFileBytes;

// A sound key of its own, and a second one.
MessageRecord GroupKey(std::uint16_t first_mask = 0x1234) {
  MessageRecord key;
  // The default 0x1234 is 4660 in decimal, which is how the hand-written file in the receiving
  // test spells the same mask. A test that needs a second key changes this mask alone, so two such
  // keys differ in nothing else.
  key.FirstMask = first_mask;
  key.SecondMask = 0x0F0F;
  key.MinusCode = u"K7";
  // The position is the digit and the text its code: Digit0 is 3, Digit1 is 8, up to Digit9, which
  // is 7. The ten codes differ from one another, since a repeated code makes a key file
  // unreadable.
  key.DigitCodes = {u"3", u"8", u"1", u"0", u"6", u"9", u"2", u"5", u"4", u"7"};
  return key;
}

QString FingerprintOf(const MessageRecord& key) { return QString::fromStdString(KeyFingerprint(key)); }

// Owns the folders, the scripted answers, the owner window and the dialog. Members are destroyed
// in reverse order of declaration, so the dialog goes before its owner, and both go before the
// prompts and the folders they may still use. Keep that order when adding members.
class KeyDialogTest : public ::testing::Test {
 protected:
  // The body runs after the members are built, so the dialog already exists when the program
  // folder is redirected. That works because the folder matters only once the dialog is shown,
  // which no test does before this point.
  KeyDialogTest() {
    SetProgramDirectoryForTesting(program.path());
    owner.ShowForm();
  }
  ~KeyDialogTest() override {
    // A test may end with the window open, or stop early at a failed assertion. The form is
    // unloaded while the program folder is still redirected, and only then is the override cleared
    // for the next test.
    if (dialog.IsLoaded()) dialog.UnloadForm();
    SetProgramDirectoryForTesting({});
  }

  std::filesystem::path KeyFile() const { return program / u8"鍵"; }
  MessageRecord KeyIn(const std::filesystem::path& path) const {
    MessageRecord key;
    LoadKeyFile(path, key);
    return key;
  }
  // Opens the window afresh.
  void Reopen() {
    // An unload comes first because the key file is to be read again by a fresh load. With the
    // window closed already, only the show is needed.
    if (dialog.IsLoaded()) dialog.UnloadForm();
    dialog.ShowForm();
  }
  // The one backup in the program's folder.
  std::filesystem::path OnlyBackup() const {
    // Stays empty when there is no backup, so callers can tell none from one. A second backup
    // fails the test without stopping it, and the one met last is returned.
    std::filesystem::path found;
    for (const auto& entry : std::filesystem::directory_iterator(program.path())) {
      if (PathText(entry.path().filename()).starts_with(u"鍵.bak-")) {
        EXPECT_TRUE(found.empty()) << "more than one backup";
        found = entry.path();
      }
    }
    return found;
  }

  TempDirectory program;
  TempDirectory files;
  ScriptedPrompts prompts;
  Form owner{FormBorder::Sizable, 4000, 3000};
  KeyDialog dialog{owner};
};

TEST_F(KeyDialogTest, TheBuiltInKeyAsTheWindowShowsIt) {
  dialog.ShowForm();
  EXPECT_EQ(dialog.Caption(), QStringLiteral(u"鍵"));
  EXPECT_EQ(dialog.parentWidget(), &owner) << "owned by the main window";
  EXPECT_TRUE(dialog.isWindow());
  EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
  EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::Tool));
  EXPECT_EQ(dialog.KeyKind->Caption(), QStringLiteral(u"使っている鍵: 共通の鍵（組み込み）"));
  // isVisible is also false for a child of a hidden window. The dialog has been shown by now, so
  // false here means that the label itself is hidden.
  EXPECT_FALSE(dialog.Fingerprint->isVisible());
  EXPECT_FALSE(dialog.Problem->isVisible());
  EXPECT_EQ(dialog.KeyPlaceLabel->Caption(), QStringLiteral(u"鍵の置き場所:"));
  EXPECT_EQ(dialog.KeyPlace->Text(), Shown(KeyFile()));
  EXPECT_TRUE(dialog.KeyPlace->isReadOnly());
  EXPECT_EQ(dialog.NewKey->text(), QStringLiteral(u"新しい鍵を作る…"));
  EXPECT_EQ(dialog.LoadKey->text(), QStringLiteral(u"鍵を読み込む…"));
  EXPECT_EQ(dialog.BuiltInKey->text(), QStringLiteral(u"共通の鍵に戻す"));
  EXPECT_EQ(dialog.CloseButton->text(), QStringLiteral(u"閉じる"));
  EXPECT_FALSE(dialog.BuiltInKey->isEnabled()) << "it is the key in use";
  EXPECT_EQ(dialog.font().family(), GothicFont().family());
  // A control reaching past the client area would be cut off on screen, so its geometry has to lie
  // within the client rectangle.
  for (const QWidget* control : dialog.Client()->findChildren<QWidget*>()) {
    EXPECT_TRUE(dialog.Client()->rect().contains(control->geometry())) << control->objectName().toStdString();
  }
  EXPECT_TRUE(ListFolder(program.path()).empty()) << "showing writes nothing";
}

TEST_F(KeyDialogTest, AGroupKeyShowsItsFingerprintAndFileButNeverItself) {
  WriteFileBytes(KeyFile(), FormatKeyFile(GroupKey()));
  dialog.ShowForm();
  EXPECT_EQ(dialog.KeyKind->Caption(), QStringLiteral(u"使っている鍵: グループの鍵"));
  EXPECT_TRUE(dialog.Fingerprint->isVisible());
  EXPECT_EQ(dialog.Fingerprint->Caption(), QStringLiteral(u"指紋: ") + FingerprintOf(GroupKey()));
  EXPECT_EQ(dialog.KeyPlaceLabel->Caption(), QStringLiteral(u"鍵ファイル:"));
  EXPECT_EQ(dialog.KeyPlace->Text(), Shown(KeyFile()));
  EXPECT_TRUE(dialog.BuiltInKey->isEnabled());

  // Another key, another fingerprint; the same key, the same one.
  const QString first = dialog.Fingerprint->Caption();
  std::filesystem::remove(KeyFile());
  WriteFileBytes(KeyFile(), FormatKeyFile(GroupKey(0x4321)));
  Reopen();
  EXPECT_NE(dialog.Fingerprint->Caption(), first);
  std::filesystem::remove(KeyFile());
  WriteFileBytes(KeyFile(), FormatKeyFile(GroupKey()));
  Reopen();
  EXPECT_EQ(dialog.Fingerprint->Caption(), first);
}

TEST_F(KeyDialogTest, AKeyFileThatDoesNotReadIsShownWithItsProblem) {
  WriteFileBytes(KeyFile(), "# 鍵\nFirstMask = 0x9999\n");
  dialog.ShowForm();
  EXPECT_EQ(dialog.KeyKind->Caption(), QStringLiteral(u"使っている鍵: グループの鍵"));
  EXPECT_FALSE(dialog.Fingerprint->isVisible());
  EXPECT_TRUE(dialog.Problem->isVisible());
  EXPECT_TRUE(dialog.Problem->text().contains(QStringLiteral(u"の 2 行目: 「FirstMask」の値が大きすぎます")))
      << dialog.Problem->text();
  EXPECT_TRUE(dialog.BuiltInKey->isEnabled()) << "the way out of a broken key";
  // The message names the entry and its line but leaves out the value, which is part of a key and
  // must not appear in the window even when the key is broken.
  EXPECT_FALSE(dialog.Problem->text().contains(QStringLiteral("0x9999")));
}

TEST_F(KeyDialogTest, EveryControlIsNamedForAScreenReaderAndTheWindowIsADialog) {
  WriteFileBytes(KeyFile(), FormatKeyFile(GroupKey()));
  dialog.ShowForm();
  EXPECT_EQ(testing::UnnamedFocusableControls(&dialog), QStringList());
  EXPECT_EQ(testing::AccessibleName(dialog.KeyPlace), QStringLiteral(u"鍵ファイルの場所"));
  EXPECT_EQ(testing::AccessibleName(dialog.KeyKind), QStringLiteral(u"使っている鍵: グループの鍵"));
  EXPECT_EQ(testing::AccessibleName(dialog.NewKey), QStringLiteral(u"新しい鍵を作る…"));
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&dialog);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->role(), QAccessible::Dialog);
  EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral(u"鍵"));
}

TEST_F(KeyDialogTest, TheKeyboardReachesEveryButtonAndEscapeCloses) {
  // A group key has to be in use here: with the built-in one, BuiltInKey is disabled and could not
  // take its place in the tab order.
  WriteFileBytes(KeyFile(), FormatKeyFile(GroupKey()));
  dialog.ShowForm();
  QApplication::setActiveWindow(&dialog);
  EXPECT_EQ(dialog.focusWidget(), dialog.NewKey);
  QWidget* at = dialog.NewKey;
  QStringList order;
  // Five steps from NewKey pass the four other stops and come back to NewKey, which proves that
  // the order is a closed ring with no further stop in it.
  for (int i = 0; i < 5; ++i) {
    at = NextTabStop(at);
    order << at->objectName();
  }
  EXPECT_EQ(order, (QStringList{QStringLiteral("LoadKey"), QStringLiteral("BuiltInKey"), QStringLiteral("KeyPlace"),
                                QStringLiteral("CloseButton"), QStringLiteral("NewKey")}));

  // Space and Enter press the focused button: here the open dialog, cancelled.
  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
    // An empty path is the answer of a cancelled file dialog, so no message or confirmation
    // follows and none is queued.
    prompts.AnswerFile(QString());
    dialog.LoadKey->setFocus();
    QTest::keyClick(dialog.LoadKey, key);
    // Requests add up over the loop: one after Space, two after Enter. An exact count shows that
    // each key press opened the dialog once, neither zero times nor twice.
    ASSERT_EQ(prompts.Requests(PromptRequest::File).size(), key == Qt::Key_Space ? 1u : 2u);
  }
  EXPECT_EQ(prompts.Requests().back().file.title, QStringLiteral(u"鍵ファイルを開く"));
  EXPECT_EQ(prompts.Requests().back().owner, &dialog);

  // Escape closes from any control; 閉じる too.
  for (QWidget* control : {static_cast<QWidget*>(dialog.NewKey), static_cast<QWidget*>(dialog.KeyPlace)}) {
    Reopen();
    QTest::keyClick(control, Qt::Key_Escape);
    EXPECT_FALSE(dialog.IsLoaded()) << control->objectName().toStdString();
    EXPECT_FALSE(dialog.isVisible());
  }
  Reopen();
  dialog.CloseButton->setFocus();
  QTest::keyClick(dialog.CloseButton, Qt::Key_Return);
  EXPECT_FALSE(dialog.IsLoaded());
  EXPECT_EQ(ReadFileBytes(KeyFile()), FormatKeyFile(GroupKey())) << "closing changes nothing";
}

TEST_F(KeyDialogTest, ANewKeyIsSavedForTheGroupAndPutInUse) {
  dialog.ShowForm();
  const std::filesystem::path copy = files / u8"グループの鍵";
  // With the built-in key in use there is nothing to lose, so making a key starts at the save
  // dialog. The message answered next is the one that reports success.
  prompts.AnswerFile(copy);
  prompts.AnswerMessage();
  QTest::mouseClick(dialog.NewKey, Qt::LeftButton);

  const auto save = prompts.Requests(PromptRequest::File).at(0).file;
  EXPECT_EQ(save.kind, FileDialogRequest::Save);
  EXPECT_EQ(save.title, QStringLiteral(u"グループに渡す鍵ファイルを保存する"));
  EXPECT_FALSE(save.overwrite_prompt) << "an existing file is refused, not overwritten";
  EXPECT_TRUE(prompts.Requests(PromptRequest::Confirm).empty()) << "the built-in key is not replaced";

  // The new key is unknown to the test, so it is read back from the copy. It must be sound, equal
  // to the key now in the program's folder, and different from the built-in one.
  const MessageRecord key = KeyIn(copy);
  EXPECT_EQ(CheckCodeTable(key), "");
  EXPECT_TRUE(SameKey(KeyIn(KeyFile()), key));
  EXPECT_FALSE(SameKey(key, BuiltInKey()));
  // Both files hold the key itself, so the copy for the group has to pass the same permission
  // check as the program's own file.
  EXPECT_TRUE(testing::OwnerOnly(copy));
  EXPECT_TRUE(testing::OwnerOnly(KeyFile()));
  EXPECT_EQ(ListFolder(program.path()), "鍵") << "nothing to back up";
  const QString done = prompts.Messages().at(0);
  EXPECT_TRUE(done.contains(QStringLiteral(u"新しい鍵を作って、使い始めました。"))) << done;
  EXPECT_TRUE(done.contains(FingerprintOf(key))) << done;
  EXPECT_TRUE(done.contains(Shown(copy))) << done;
  EXPECT_EQ(dialog.KeyKind->Caption(), QStringLiteral(u"使っている鍵: グループの鍵"));
  EXPECT_EQ(dialog.Fingerprint->Caption(), QStringLiteral(u"指紋: ") + FingerprintOf(key));

  // A second new key asks first, and keeps the first one as a backup.
  const std::filesystem::path second_copy = files / "second";
  // With a group key in use the question comes before the save dialog. Loading a key works the
  // other way round: the file is chosen first, because the question shows that file's fingerprint.
  prompts.AnswerConfirm(true);
  prompts.AnswerFile(second_copy);
  prompts.AnswerMessage();
  QTest::mouseClick(dialog.NewKey, Qt::LeftButton);
  EXPECT_TRUE(prompts.Requests(PromptRequest::Confirm).at(0).text.contains(QStringLiteral(u"バックアップ")));
  const std::filesystem::path backup = OnlyBackup();
  ASSERT_FALSE(backup.empty());
  // Three keys are told apart here: the backup is the first new key, the file in use equals the
  // second copy, and the file in use is no longer the first key.
  EXPECT_TRUE(SameKey(KeyIn(backup), key));
  EXPECT_TRUE(SameKey(KeyIn(KeyFile()), KeyIn(second_copy)));
  EXPECT_FALSE(SameKey(KeyIn(KeyFile()), key));
  EXPECT_TRUE(prompts.Messages().at(1).contains(Shown(backup))) << prompts.Messages().at(1);
}

TEST_F(KeyDialogTest, ANewKeyCancelledOrNotSavedChangesNothing) {
  WriteFileBytes(KeyFile(), FormatKeyFile(GroupKey()));
  WriteFileBytes(files / "taken", "someone's file");
  dialog.ShowForm();
  const std::string before = ListFolder(program.path());

  // No to the question.
  prompts.AnswerConfirm(false);
  // Answering no ends the action before the save dialog opens, so no file answer is queued and no
  // file request may be recorded.
  QTest::mouseClick(dialog.NewKey, Qt::LeftButton);
  EXPECT_TRUE(prompts.Requests(PromptRequest::File).empty());

  // An existing file and the key's own place are refused, and asked again;
  // then the save dialog is cancelled.
  prompts.AnswerConfirm(true);
  prompts.AnswerFile(files / "taken");
  prompts.AnswerMessage();
  // This file exists as well, yet the second message must be the one about the program's own key
  // place and not the one about existing files. The check for the place therefore has to win over
  // the check for existence.
  prompts.AnswerFile(KeyFile());
  prompts.AnswerMessage();
  prompts.AnswerFile(QString());
  QTest::mouseClick(dialog.NewKey, Qt::LeftButton);
  // Exactly two: neither the no given earlier nor the cancel that ends the loop of questions adds
  // a message of its own.
  ASSERT_EQ(prompts.Messages().size(), 2u);
  EXPECT_TRUE(prompts.Messages()[0].contains(QStringLiteral(u"は既にあります。鍵ファイルは上書きしません。")))
      << prompts.Messages()[0];
  EXPECT_TRUE(prompts.Messages()[1].contains(QStringLiteral(u"は Tegami が使う鍵の場所です。"))) << prompts.Messages()[1];

  // A folder that is not there: the copy cannot be saved.
  prompts.AnswerConfirm(true);
  // The copy is saved before the key is put in use, so a failure here leaves the old key working.
  // In the other order the group could be left without the key its letters are written with.
  prompts.AnswerFile(files / "missing" / "copy");
  prompts.AnswerMessage();
  QTest::mouseClick(dialog.NewKey, Qt::LeftButton);
  EXPECT_TRUE(prompts.Messages().back().startsWith(QStringLiteral(u"鍵ファイルを保存できませんでした。鍵は変えていません。")))
      << prompts.Messages().back();

  EXPECT_EQ(ReadFileBytes(files / "taken"), "someone's file");
  EXPECT_EQ(ListFolder(program.path()), before);
  EXPECT_EQ(ReadFileBytes(KeyFile()), FormatKeyFile(GroupKey()));
}

TEST_F(KeyDialogTest, AKeyFileReceivedIsShownByItsFingerprintAndTakenUpOnceConfirmed) {
  const std::filesystem::path received = files / "received";
  // Written by hand: comments, CR LF, decimal masks. What is put in use is the
  // same key in the program's own form.
  WriteFileBytes(received, "# from Hanako\r\nFirstMask = 4660\r\nSecondMask = 0x0F0F\r\nMinusCode = K7\r\n"
                           "Digit0 = 3\r\nDigit1 = 8\r\nDigit2 = 1\r\nDigit3 = 0\r\nDigit4 = 6\r\n"
                           "Digit5 = 9\r\nDigit6 = 2\r\nDigit7 = 5\r\nDigit8 = 4\r\nDigit9 = 7\r\n");
  dialog.ShowForm();

  // Not confirmed: nothing changes.
  prompts.AnswerFile(received);
  // Loading asks for confirmation even while the built-in key is in use and nothing would be lost,
  // because the user has to compare the fingerprint. Making a new key asks only when a group key
  // is replaced.
  prompts.AnswerConfirm(false);
  QTest::mouseClick(dialog.LoadKey, Qt::LeftButton);
  const QString question = prompts.Requests(PromptRequest::Confirm).at(0).text;
  EXPECT_TRUE(question.contains(QStringLiteral(u"指紋: ") + FingerprintOf(GroupKey()))) << question;
  EXPECT_TRUE(question.contains(QStringLiteral(u"手紙とは別の方法で見比べてください"))) << question;
  EXPECT_TRUE(ListFolder(program.path()).empty());

  prompts.AnswerFile(received);
  prompts.AnswerConfirm(true);
  prompts.AnswerMessage();
  QTest::mouseClick(dialog.LoadKey, Qt::LeftButton);
  // Equal bytes, not merely an equal key: the file is written anew from the parsed values. The
  // decimal 4660 comes out in the program's own form, and the comment line is gone.
  EXPECT_EQ(ReadFileBytes(KeyFile()), FormatKeyFile(GroupKey()));
  EXPECT_TRUE(testing::OwnerOnly(KeyFile()));
  EXPECT_EQ(ListFolder(program.path()), "鍵");
  EXPECT_TRUE(prompts.Messages().back().contains(FingerprintOf(GroupKey())));
  EXPECT_EQ(dialog.Fingerprint->Caption(), QStringLiteral(u"指紋: ") + FingerprintOf(GroupKey()));

  // The key in use again: said so, nothing written.
  prompts.AnswerFile(received);
  // No confirmation is queued: the key is recognised as the one in use before any question. The
  // received bytes differ from the stored ones, so the comparison must be between keys, not files.
  prompts.AnswerMessage();
  QTest::mouseClick(dialog.LoadKey, Qt::LeftButton);
  EXPECT_TRUE(prompts.Messages().back().contains(QStringLiteral(u"この鍵は既に使っています"))) << prompts.Messages().back();
  EXPECT_EQ(ListFolder(program.path()), "鍵");

  // Another key replaces it, which stays as a backup.
  const std::filesystem::path other = files / "other";
  WriteFileBytes(other, FormatKeyFile(GroupKey(0x4321)));
  prompts.AnswerFile(other);
  prompts.AnswerConfirm(true);
  prompts.AnswerMessage();
  QTest::mouseClick(dialog.LoadKey, Qt::LeftButton);
  EXPECT_TRUE(prompts.Requests(PromptRequest::Confirm).back().text.contains(QStringLiteral(u"バックアップ")));
  EXPECT_TRUE(SameKey(KeyIn(KeyFile()), GroupKey(0x4321)));
  // The replaced key has to survive byte for byte, so that loading the backup restores it exactly.
  EXPECT_EQ(ReadFileBytes(OnlyBackup()), FormatKeyFile(GroupKey()));
}

TEST_F(KeyDialogTest, ARefusedKeyFileChangesNothing) {
  struct Case {
    const char* what;
    std::string text;
    QString problem;
  } cases[] = {
      {"a mask too large", "# 鍵\nFirstMask = 0x8000\n", QStringLiteral(u"の 2 行目: 「FirstMask」の値が大きすぎます")},
      {"an entry missing", FormatKeyFile(GroupKey()).substr(0, FormatKeyFile(GroupKey()).rfind("Digit9")),
       QStringLiteral(u"「Digit9」がありません")},
      {"a code twice", "FirstMask = 1\nSecondMask = 2\nMinusCode = K7\nDigit0 = 3\nDigit1 = 3\n",
       QStringLiteral(u"の 5 行目")},
      {"no key at all", std::string("\x89PNG\r\n\x1a\n", 8), QStringLiteral(u"の 1 行目")},
  };
  for (const bool group_key_in_use : {false, true}) {
    // Removing a file that is not there is no error, so the first round may start without one. The
    // window is reopened afterwards because the key in use has just changed under it.
    std::filesystem::remove(KeyFile());
    if (group_key_in_use) WriteFileBytes(KeyFile(), FormatKeyFile(GroupKey()));
    Reopen();
    const std::string before = ListFolder(program.path());
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (group_key_in_use ? ", a group key in use" : ", the built-in key in use"));
      const std::filesystem::path broken = files / "broken";
      std::filesystem::remove(broken);
      WriteFileBytes(broken, c.text);
      prompts.AnswerFile(broken);
      prompts.AnswerMessage();
      QTest::mouseClick(dialog.LoadKey, Qt::LeftButton);
      const QString message = prompts.Messages().back();
      EXPECT_TRUE(message.startsWith(QStringLiteral(u"鍵ファイルを読み込めませんでした。鍵は変えていません。"))) << message;
      EXPECT_TRUE(message.contains(c.problem)) << message;
      // Prompt records are never cleared between cases, so an empty list here means that no
      // earlier case asked for confirmation either. A file is parsed in full before the user is
      // asked about it.
      EXPECT_TRUE(prompts.Requests(PromptRequest::Confirm).empty()) << "nothing to confirm";
      EXPECT_EQ(ListFolder(program.path()), before);
      if (group_key_in_use) {
        EXPECT_EQ(ReadFileBytes(KeyFile()), FormatKeyFile(GroupKey()));
      }
      EXPECT_EQ(dialog.KeyKind->Caption(),
                group_key_in_use ? QStringLiteral(u"使っている鍵: グループの鍵") : QStringLiteral(u"使っている鍵: 共通の鍵（組み込み）"));
    }
  }
}

TEST_F(KeyDialogTest, BackToTheBuiltInKeyKeepsTheGroupKeyAsABackup) {
  WriteFileBytes(KeyFile(), FormatKeyFile(GroupKey()));
  dialog.ShowForm();

  prompts.AnswerConfirm(false);
  QTest::mouseClick(dialog.BuiltInKey, Qt::LeftButton);
  EXPECT_EQ(ListFolder(program.path()), "鍵");

  prompts.AnswerConfirm(true);
  prompts.AnswerMessage();
  dialog.BuiltInKey->setFocus();
  // The button is pressed from the keyboard so that it holds the focus at the moment it becomes
  // disabled. A disabled control takes no keys, so focus left on it would strand a keyboard user.
  QTest::keyClick(dialog.BuiltInKey, Qt::Key_Space);
  EXPECT_FALSE(std::filesystem::exists(KeyFile()));
  const std::filesystem::path backup = OnlyBackup();
  EXPECT_EQ(ReadFileBytes(backup), FormatKeyFile(GroupKey()));
  EXPECT_TRUE(prompts.Messages().back().contains(Shown(backup))) << prompts.Messages().back();
  EXPECT_EQ(dialog.KeyKind->Caption(), QStringLiteral(u"使っている鍵: 共通の鍵（組み込み）"));
  EXPECT_FALSE(dialog.BuiltInKey->isEnabled());
  EXPECT_NE(dialog.focusWidget(), dialog.BuiltInKey) << "the focus moved off the disabled button";

  // The backup is a key file like any other: taken up again, it is the key in use.
  prompts.AnswerFile(backup);
  // The built-in key is in use again by now, and the load still asks for confirmation. The chosen
  // file lies in the program's own folder, which is allowed for loading; only saving a copy over
  // the key's own place is refused.
  prompts.AnswerConfirm(true);
  prompts.AnswerMessage();
  QTest::mouseClick(dialog.LoadKey, Qt::LeftButton);
  EXPECT_TRUE(SameKey(KeyIn(KeyFile()), GroupKey()));
}

}  // namespace
}  // namespace tegami
