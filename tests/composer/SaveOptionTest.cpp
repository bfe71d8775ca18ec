// SaveOption driven as a user drives it: the save item of the main window,
// clicks on its option buttons and labels, typed passwords, scripted save
// dialogs and message boxes; every saved file is read back with the codec.
#include <QTest>
#include <filesystem>
#include <ostream>

#include "ComposerFixture.h"
#include "codec/CodecTestSupport.h"
#include "codec/KeyFile.h"
#include "system/NativePath.h"
#include "platform/ProgramEnd.h"
#include "platform/Prompts.h"
#include "support/SystemSupport.h"

namespace tegami::testing {
namespace {

using SaveOptionTest = ComposerTest;

// Without a click on any option: display 3, keep the file, no password; the
// snapshot as it stands, empty boxes included.
TEST_F(SaveOptionTest, DefaultSaveWritesTheSnapshotWithDisplayThreeKeepAndNoPassword) {
  // The boxes separate lines with \n, while the saved text has \r\n, so the expected text is given
  // apart from the typed one.
  const struct Case {
    const char* what;
    QString name, text;
    std::u16string saved_name, saved_text;
  } cases[] = {
      {"a name and two lines", QStringLiteral(u"山田花子"), QStringLiteral(u"お元気ですか。\n二行目です。"), u"山田花子",
       u"お元気ですか。\r\n二行目です。"},
      {"empty boxes", QString(), QString(), u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the boxes and the caption left by the case before, which the second case needs for
    // its empty snapshot.
    main.NewFile->trigger();
    Type(main.NameBox, c.name);
    Type(main.Text, c.text);
    ChooseSaveas();
    ASSERT_TRUE(dialog.IsLoaded());
    ASSERT_TRUE(dialog.isVisible());
    // One digit per button, in the order Hyouji1 to Hyouji3, then OptionDeleteFile1 and
    // OptionDeleteFile2. "00101" is therefore the third display button and the second delete
    // button, which are saved as DisplayMode 3 and DeleteMode 2.
    EXPECT_EQ(SelectedStates(), QStringLiteral("00101"));

    const QString path = PathFor(std::string(c.what) + ".dtrs");
    SaveAs(path);

    const MessageRecord read = ReadBack(path);
    EXPECT_EQ(read.DecodedText, c.saved_text);
    EXPECT_EQ(read.SenderName, c.saved_name);
    EXPECT_EQ(read.DisplayMode, 3);
    EXPECT_EQ(read.DeleteMode, 2);
    EXPECT_EQ(read.PassWordValue, u"");
    EXPECT_EQ(main.Caption(), path);
    EXPECT_FALSE(dialog.IsLoaded());
    EXPECT_FALSE(dialog.isVisible());

    // The requests of both cases pile up in prompts, so the last one belongs to this save.
    const FileDialogRequest request = prompts.Requests(PromptRequest::File).back().file;
    EXPECT_EQ(request.kind, FileDialogRequest::Save);
    EXPECT_EQ(request.owner, &dialog);
    EXPECT_EQ(request.title, QStringLiteral(u"名前を付けて保存する"));
    ASSERT_EQ(request.filters.size(), 1u);
    EXPECT_EQ(request.filters[0].first, QStringLiteral(u"Dtrsファイル"));
    EXPECT_EQ(request.filters[0].second, QStringLiteral("*.dtrs"));
    EXPECT_TRUE(request.overwrite_prompt);
    EXPECT_TRUE(request.path_must_exist);
  }
  // One save dialog for each of the two cases: a successful save does not ask twice.
  EXPECT_EQ(prompts.Requests(PromptRequest::File).size(), 2u);
}

// Clicks on the option buttons and on their labels, in order; "key:" presses
// Space on the button instead.
struct ChoiceCase {
  // Becomes part of the test's name, so it may hold letters, digits and underscores but no spaces.
  const char* name;
  std::vector<const char*> clicks;
  int display_mode;
  int delete_mode;
  const char* selected;  // Hyouji1-3, OptionDeleteFile1-2
};

// Test names and failure output show the case by its name.
void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

class SaveOptionChoiceTest : public ComposerTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(SaveOptionChoiceTest, ClicksSelectOneButtonPerGroupAndReachTheFile) {
  const ChoiceCase& c = GetParam();
  ChooseSaveas();
  for (const char* click : c.clicks) {
    const std::string step = click;
    // rfind with position 0 matches at the very start, so it works as a prefix test. substr(4)
    // then drops "key:", and "key:Hyouji1" leaves "Hyouji1".
    if (step.rfind("key:", 0) == 0) {
      auto* button = dialog.findChild<QWidget*>(QString::fromStdString(step.substr(4)));
      ASSERT_NE(button, nullptr) << step;
      QTest::keyClick(button, Qt::Key_Space);
    } else {
      ClickControl(click);
    }
  }
  EXPECT_EQ(SelectedStates(), QString::fromLatin1(c.selected));
  // The record must already have the choice before OK is pressed. Checking it here and again in
  // the file tells a click that was missed from a value lost in saving.
  EXPECT_EQ(dialog.Record().DisplayMode, c.display_mode);
  EXPECT_EQ(dialog.Record().DeleteMode, c.delete_mode);

  const QString path = PathFor("choice.dtrs");
  SaveAs(path);
  const MessageRecord read = ReadBack(path);
  EXPECT_EQ(read.DisplayMode, c.display_mode);
  EXPECT_EQ(read.DeleteMode, c.delete_mode);
}

// The digits and the modes of a row have to agree: "01010" is Hyouji2 with OptionDeleteFile1, so
// modes 2 and 1. EraseThenKeepAcrossContainers matters because the two delete buttons have
// different parents, and Qt's automatic exclusion works among siblings only. SelectedButtonAgain
// shows that a second click does not clear the choice.
INSTANTIATE_TEST_SUITE_P(
    Choices, SaveOptionChoiceTest,
    ::testing::Values(
        ChoiceCase{"Hyouji1", {"Hyouji1"}, 1, 2, "10001"},
        ChoiceCase{"LabelStaffRoll", {"Hyoujitext2"}, 2, 2, "01001"},
        ChoiceCase{"LabelTimeStampThenLabelNone", {"Hyoujitext1", "Hyoujitext3"}, 3, 2, "00101"},
        ChoiceCase{"SelectedButtonAgain", {"Hyouji2", "Hyouji2"}, 2, 2, "01001"},
        ChoiceCase{"SpaceOnHyouji1", {"key:Hyouji1"}, 1, 2, "10001"},
        ChoiceCase{"LabelErase", {"DeleteFiletext1"}, 3, 1, "00110"},
        ChoiceCase{"EraseThenKeepAcrossContainers", {"OptionDeleteFile1", "OptionDeleteFile2"}, 3, 2, "00101"},
        ChoiceCase{"LabelEraseThenLabelKeep", {"DeleteFiletext1", "DeleteFiletext2"}, 3, 2, "00101"},
        ChoiceCase{"BothGroups", {"Hyoujitext2", "OptionDeleteFile1"}, 2, 1, "01010"}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// The record follows the box at every key, deletions included; a password
// typed and deleted again is none.
TEST_F(SaveOptionTest, PasswordBoxMasksAndFollowsEveryChange) {
  // erased is the number of characters deleted from the end. "ab秘密" less 1 leaves "ab秘", and
  // "secret" less 6 leaves nothing. The number also names the file, so it has to differ between
  // the cases.
  const struct Case {
    QString typed;
    int erased;
    std::u16string saved;
  } cases[] = {{QStringLiteral(u"ab秘密"), 1, u"ab秘"}, {QStringLiteral("secret"), 6, u""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    // The save at the end of the previous round closed the dialog, so each round begins with an
    // empty box.
    ChooseSaveas();
    EXPECT_EQ(dialog.PassWordText->toolTip(), QStringLiteral(u"空欄の場合はPassWordをかけません。"));
    Type(dialog.PassWordText, c.typed);
    EXPECT_EQ(dialog.PassWordText->displayText(), QString(c.typed.size(), QLatin1Char('*')));
    // Checked before the deletion as well, so that a record updated just once, at the save, would
    // fail.
    EXPECT_EQ(dialog.Record().PassWordValue, c.typed.toStdU16String());
    Erase(dialog.PassWordText, c.erased);
    EXPECT_EQ(dialog.Record().PassWordValue, c.saved);

    const QString path = PathFor(std::to_string(c.erased) + ".dtrs");
    SaveAs(path);
    EXPECT_EQ(ReadBack(path).PassWordValue, c.saved);
  }
}

// Neither text box, nor the password box, cuts a long text short.
TEST_F(SaveOptionTest, LongNamePasswordAndTextAreSavedWhole) {
  // 40000 is more than the 32767 characters that a QLineEdit takes by default, and 70000 is also
  // more than a 16-bit length can count. Shorter strings would not show either limit.
  const QString name(40000, QChar(u'名'));
  const QString password(40000, QLatin1Char('p'));
  const QString text(70000, QChar(u'文'));
  main.NameBox->SetText(name);
  main.Text->SetText(text);
  ChooseSaveas();
  dialog.PassWordText->SetText(password);

  const QString path = PathFor("long.dtrs");
  SaveAs(path);
  const MessageRecord read = ReadBack(path);
  EXPECT_EQ(read.SenderName.size(), 40000u);
  EXPECT_EQ(read.PassWordValue.size(), 40000u);
  EXPECT_EQ(read.DecodedText.size(), 70000u);
}

TEST_F(SaveOptionTest, CancelledSaveDialogKeepsTheDialogAndOkWorksAgain) {
  Type(main.Text, QStringLiteral(u"本文"));
  ChooseSaveas();
  ClickControl("Hyoujitext2");
  Type(dialog.PassWordText, QStringLiteral("pw"));

  // An empty path plays the user cancelling the save dialog.
  SaveAs(QString());
  EXPECT_TRUE(dialog.IsLoaded());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(SelectedStates(), QStringLiteral("01001"));
  EXPECT_EQ(main.Caption(), QStringLiteral(u"無題"));
  // An empty listing means that not even a temporary file was left behind.
  EXPECT_EQ(ListFolder(folder.path()), "");

  const QString path = PathFor("again.dtrs");
  SaveAs(path);
  EXPECT_EQ(prompts.Requests(PromptRequest::File).size(), 2u);
  const MessageRecord read = ReadBack(path);
  EXPECT_EQ(read.DecodedText, u"本文");
  EXPECT_EQ(read.DisplayMode, 2);
  EXPECT_EQ(read.PassWordValue, u"pw");
  EXPECT_EQ(main.Caption(), path);
}

TEST_F(SaveOptionTest, CancelButtonAndCloseButtonWriteNothing) {
  ChooseSaveas();
  Click(dialog.Cancel);
  EXPECT_FALSE(dialog.IsLoaded());
  EXPECT_FALSE(dialog.isVisible());

  ChooseSaveas();
  ASSERT_TRUE(dialog.isVisible());
  // The second way out is the window's own close, which must unload the dialog just as the Cancel
  // button does.
  dialog.close();
  EXPECT_FALSE(dialog.IsLoaded());
  EXPECT_EQ(ListFolder(folder.path()), "");
  EXPECT_EQ(main.Caption(), QStringLiteral(u"無題"));
}

TEST_F(SaveOptionTest, EditsAfterTheSaveItemDoNotReachTheFile) {
  Type(main.NameBox, QStringLiteral(u"太郎"));
  Type(main.Text, QStringLiteral(u"最初"));
  ChooseSaveas();
  // These edits change the boxes but not their Tags, and the file is written from the Tags.
  Type(main.NameBox, QStringLiteral(u"次郎"));
  Type(main.Text, QStringLiteral(u"の後"));

  const QString path = PathFor("snapshot.dtrs");
  SaveAs(path);
  const MessageRecord read = ReadBack(path);
  EXPECT_EQ(read.DecodedText, u"最初");
  EXPECT_EQ(read.SenderName, u"太郎");
}

TEST_F(SaveOptionTest, SaveItemAgainWhileOpenRefreshesTheSnapshotAndKeepsTheChoices) {
  Type(main.Text, QStringLiteral("A"));
  ChooseSaveas();
  ClickControl("Hyouji1");
  ClickControl("OptionDeleteFile1");
  Type(dialog.PassWordText, QStringLiteral("k"));
  main.Text->SetText(QStringLiteral("B"));
  // The dialog is still loaded, so this takes a new snapshot without resetting anything. Of the
  // three texts, A is replaced here, B is saved, and C comes too late.
  ChooseSaveas();
  EXPECT_EQ(SelectedStates(), QStringLiteral("10010"));
  main.Text->SetText(QStringLiteral("C"));

  const QString path = PathFor("refreshed.dtrs");
  SaveAs(path);
  const MessageRecord read = ReadBack(path);
  EXPECT_EQ(read.DecodedText, u"B");
  EXPECT_EQ(read.DisplayMode, 1);
  EXPECT_EQ(read.DeleteMode, 1);
  EXPECT_EQ(read.PassWordValue, u"k");
}

TEST_F(SaveOptionTest, NextSaveStartsFromTheDefaultsAgain) {
  ChooseSaveas();
  ClickControl("Hyouji2");
  ClickControl("DeleteFiletext1");
  Type(dialog.PassWordText, QStringLiteral("pw"));
  // Saving unloads the dialog, and the defaults come back with the next load. That is why the
  // ASSERT below has to hold before the rest means anything.
  SaveAs(PathFor("first.dtrs"));
  ASSERT_FALSE(dialog.IsLoaded());

  ChooseSaveas();
  EXPECT_EQ(SelectedStates(), QStringLiteral("00101"));
  EXPECT_EQ(dialog.PassWordText->Text(), QString());
  const QString path = PathFor("second.dtrs");
  SaveAs(path);
  const MessageRecord read = ReadBack(path);
  EXPECT_EQ(read.DisplayMode, 3);
  EXPECT_EQ(read.DeleteMode, 2);
  EXPECT_EQ(read.PassWordValue, u"");
  EXPECT_EQ(main.Caption(), path);
}

// Not a byte of the longer message stays: the file is exactly what the same
// message saved to a new path is.
TEST_F(SaveOptionTest, SavingOverAnExistingLongerFileLeavesOnlyTheNewMessage) {
  const QString path = PathFor("over.dtrs");
  // 200 characters and a password make the first file longer than the one with just "y", so
  // leftover bytes at its end would show.
  main.Text->SetText(QString(200, QLatin1Char('x')));
  ChooseSaveas();
  ClickControl("Hyouji2");
  Type(dialog.PassWordText, QStringLiteral("long password"));
  SaveAs(path);
  main.Text->SetText(QStringLiteral("y"));
  ChooseSaveas();
  SaveAs(path);
  // Text still holds "y" and the dialog has returned to its defaults, so new.dtrs gets the same
  // message as over.dtrs. The comparison relies on equal messages giving equal bytes; anything
  // random or taken from the time in the format would break it.
  ChooseSaveas();
  SaveAs(PathFor("new.dtrs"));

  EXPECT_EQ(ReadBack(path).DecodedText, u"y");
  EXPECT_EQ(ReadFileBytes(folder / "over.dtrs"), ReadFileBytes(folder / "new.dtrs"));
  EXPECT_EQ(ListFolder(folder.path()), "new.dtrs over.dtrs");
}

// Characters that code page 932 cannot carry: OK warns before the save dialog,
// naming the field; OK in the warning saves them as the file can hold them,
// Cancel keeps the dialog as it was.
struct UnencodableCase {
  const char* name;
  QString text;
  QString sender;
  QString password;
  // The answer given to the warning: true saves, false goes back to the dialog.
  bool confirm;
  std::vector<QString> shown;      // parts of the warning
  std::vector<QString> not_shown;  // never in the warning
  // Compared just when confirm is true. The cancelled cases write no file and leave both saved
  // fields empty.
  std::u16string saved_text;
  std::u16string saved_password;
};

// Test names and failure output show the case by its name.
void PrintTo(const UnencodableCase& c, std::ostream* out) { *out << c.name; }

class UnencodableTest : public ComposerTest, public ::testing::WithParamInterface<UnencodableCase> {};

TEST_P(UnencodableTest, WarnsBeforeTheSaveDialog) {
  const UnencodableCase& c = GetParam();
  main.Text->SetText(c.text);
  main.NameBox->SetText(c.sender);
  // Takes the snapshot, so the text and the sender have to be in their boxes by now. The password
  // is typed afterwards because it belongs to the dialog.
  ChooseSaveas();
  ClickControl("Hyouji1");
  Type(dialog.PassWordText, c.password);

  // The answer has to be ready before OK is clicked, since the warning appears during that click.
  prompts.AnswerConfirm(c.confirm);
  const QString path = PathFor("warned.dtrs");
  if (c.confirm) {
    SaveAs(path);
  } else {
    // A cancelled warning must not lead to a save dialog, so no path is prepared for one here.
    Click(dialog.OK);
  }

  const auto confirms = prompts.Requests(PromptRequest::Confirm);
  // Exactly one warning: when the snapshot has not changed during the save dialog, the user is not
  // asked again afterwards.
  ASSERT_EQ(confirms.size(), 1u);
  EXPECT_EQ(confirms[0].owner, &dialog);
  EXPECT_EQ(confirms[0].title, ProgramTitle());
  for (const QString& part : c.shown) EXPECT_TRUE(confirms[0].text.contains(part)) << confirms[0].text.toStdString();
  for (const QString& part : c.not_shown) {
    EXPECT_FALSE(confirms[0].text.contains(part)) << confirms[0].text.toStdString();
  }

  if (c.confirm) {
    const MessageRecord read = ReadBack(path);
    EXPECT_EQ(read.DecodedText, c.saved_text);
    EXPECT_EQ(read.PassWordValue, c.saved_password);
    EXPECT_EQ(main.Caption(), path);
    EXPECT_FALSE(dialog.IsLoaded());
  } else {
    // Shows the order of the steps: the warning comes first, and declining it means that no path
    // is asked for.
    EXPECT_TRUE(prompts.Requests(PromptRequest::File).empty());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(SelectedStates(), QStringLiteral("10001"));
    EXPECT_EQ(dialog.PassWordText->Text(), c.password);
    EXPECT_EQ(main.Caption(), QStringLiteral(u"無題"));
    EXPECT_EQ(ListFolder(folder.path()), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Warnings, UnencodableTest,
    ::testing::Values(
        UnencodableCase{"EmojiInTextConfirmed", QStringLiteral(u"晴れ😀です"), QStringLiteral(u"太郎"), QString(), true,
                        {QStringLiteral(u"本文"), QStringLiteral(u"「😀」(U+1F600)")},
                        {QStringLiteral(u"名前")}, u"晴れ??です", u""},
        UnencodableCase{"KoreanNameCancelled", QStringLiteral(u"本文"), QStringLiteral(u"김한결"), QString(), false,
                        {QStringLiteral(u"名前"), QStringLiteral(u"「김」(U+AE40)"), QStringLiteral(u"「결」(U+ACB0)")},
                        {QStringLiteral(u"本文")}, u"", u""},
        UnencodableCase{"WaveDashConfirmed", QStringLiteral(u"10〜20"), QString(), QString(), true,
                        {QStringLiteral(u"「〜」(U+301C)")}, {}, u"10～20", u""},
        UnencodableCase{"OnlyTheFirstFiveDistinct", QStringLiteral(u"😀😀😁😂🙂🙃😉"), QString(), QString(), false,
                        {QStringLiteral(u"U+1F643"), QStringLiteral(u"ほか")}, {QStringLiteral(u"U+1F609")}, u"", u""},
        UnencodableCase{"PasswordShowsPositionsOnly", QStringLiteral(u"本文"), QString(), QStringLiteral(u"a😀b"), true,
                        {QStringLiteral(u"PassWord"), QStringLiteral(u"2文字目")},
                        {QStringLiteral(u"😀"), QStringLiteral(u"U+1F600")}, u"本文", u"a??b"}),
    [](const ::testing::TestParamInfo<UnencodableCase>& info) { return std::string(info.param.name); });

// The text or the name alone changing while the save dialog is open is
// checked again: a check of the text only would save the name's 😀 as "??"
// without a word.
TEST_F(SaveOptionTest, SnapshotRefreshedDuringTheSaveDialogIsCheckedAgain) {
  const struct Case {
    const char* name;
    bool name_changes;  // else the text changes while the save dialog is open
  } cases[] = {{"text", false}, {"name", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    main.NameBox->SetText(QStringLiteral(u"名前"));
    main.Text->SetText(QStringLiteral("plain"));
    // In the second round the dialog is still open from the first, so this replaces the snapshot
    // holding 😀 with a plain one.
    ChooseSaveas();
    // Runs while the click on OK is still waiting for a path. Calling the save item in here
    // changes the snapshot after the first check has already passed it.
    prompts.AnswerFile([this, &c](const FileDialogRequest&) {
      if (c.name_changes) {
        main.NameBox->SetText(QStringLiteral(u"後から😀"));
      } else {
        main.Text->SetText(QStringLiteral(u"後から😀"));
      }
      ChooseSaveas();
      return PathFor("late.dtrs");
    });
    // Requests are not cleared between rounds, so the count before the click is kept: 0 in the
    // first round and 1 in the second.
    const std::size_t earlier = prompts.Requests(PromptRequest::Confirm).size();
    prompts.AnswerConfirm(false);
    Click(dialog.OK);

    const auto confirms = prompts.Requests(PromptRequest::Confirm);
    ASSERT_EQ(confirms.size(), earlier + 1);
    EXPECT_TRUE(confirms.back().text.contains(QStringLiteral(u"U+1F600"))) << confirms.back().text.toStdString();
    EXPECT_TRUE(dialog.isVisible());
    // A path was chosen, but declining the second warning must still prevent the file from being
    // written.
    EXPECT_EQ(ListFolder(folder.path()), "");
    EXPECT_EQ(main.Caption(), QStringLiteral(u"無題"));
  }
}

TEST_F(SaveOptionTest, SnapshotRefreshedDuringTheSaveDialogIsWhatIsSaved) {
  main.NameBox->SetText(QStringLiteral(u"前の名前"));
  main.Text->SetText(QStringLiteral(u"前の本文"));
  ChooseSaveas();
  // The save item runs again inside the save dialog, so the snapshot that was current when OK was
  // clicked is out of date by the time the path is known.
  prompts.AnswerFile([this](const FileDialogRequest&) {
    main.NameBox->SetText(QStringLiteral(u"後の名前"));
    main.Text->SetText(QStringLiteral(u"後の本文"));
    ChooseSaveas();
    return PathFor("late.dtrs");
  });
  Click(dialog.OK);

  const MessageRecord read = ReadBack(PathFor("late.dtrs"));
  EXPECT_EQ(read.DecodedText, u"後の本文");
  EXPECT_EQ(read.SenderName, u"後の名前");
  // The new name and text can both be encoded, so the second check passes without asking.
  EXPECT_TRUE(prompts.Requests(PromptRequest::Confirm).empty());
}

// A save that cannot be written, here for a full disk, while an earlier
// message stands at the chosen path: the message names the file, the dialog
// stays open with its choices, the caption and the earlier file stay as they
// were, nothing appears beside it, and OK can try again. Which failures the
// file layer refuses, and how, FileReplaceTest shows.
TEST_F(SaveOptionTest, FailedSaveIsReportedAndKeepsTheDialogTheCaptionAndTheEarlierFile) {
  const QString path = PathFor("m.dtrs");
  main.Text->SetText(QStringLiteral(u"前の手紙"));
  ChooseSaveas();
  SaveAs(path);
  // Kept as bytes, so that even a partly overwritten file would be noticed after the failure.
  const std::string earlier = ReadFileBytes(folder / "m.dtrs");
  // Sets the caption back to 無題. Otherwise it would already show this path, and a caption wrongly
  // changed by the failed save could not be told apart.
  main.NewFile->trigger();

  main.Text->SetText(QString(400, QChar(u'長')));
  ChooseSaveas();
  ClickControl("Hyoujitext2");
  Type(dialog.PassWordText, QStringLiteral("pw"));
  prompts.AnswerMessage();
  {
    // Saves to this path fail while the object lives. The inner block ends it before the second
    // attempt, which has to succeed.
    testing::FailingSaves failing(folder / "m.dtrs");
    SaveAs(path);
  }

  const auto messages = prompts.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral(u"ファイルを保存できませんでした。\n"))) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(QStringLiteral("m.dtrs"))) << messages[0].toStdString();
  EXPECT_EQ(prompts.Requests(PromptRequest::Message)[0].owner, &dialog);
  EXPECT_EQ(prompts.Requests(PromptRequest::Message)[0].title, ProgramTitle());
  EXPECT_EQ(ReadFileBytes(folder / "m.dtrs"), earlier);
  // Just the earlier file is listed, so the failed attempt left no temporary file in the folder.
  EXPECT_EQ(ListFolder(folder.path()), "m.dtrs");
  EXPECT_TRUE(dialog.IsLoaded());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(SelectedStates(), QStringLiteral("01001"));
  EXPECT_EQ(dialog.PassWordText->Text(), QStringLiteral("pw"));
  EXPECT_EQ(main.Caption(), QStringLiteral(u"無題"));

  // Nothing is chosen or typed again: the saved mode 2 and the password "pw" come from the choices
  // that survived the failure.
  SaveAs(path);
  const MessageRecord read = ReadBack(path);
  EXPECT_EQ(read.DecodedText, std::u16string(400, u'長'));
  EXPECT_EQ(read.DisplayMode, 2);
  EXPECT_EQ(read.PassWordValue, u"pw");
  EXPECT_EQ(main.Caption(), path);
  EXPECT_FALSE(dialog.IsLoaded());
}

TEST_F(SaveOptionTest, EndingTheProgramDuringTheSaveDialogWritesNothing) {
  Type(main.Text, QStringLiteral(u"書きかけ"));
  ChooseSaveas();
  // The program ends inside the save dialog, and a path is returned all the same. Once the dialog
  // returns, the save has to notice the ending and drop that path.
  prompts.AnswerFile([this](const FileDialogRequest&) {
    main.Close->trigger();
    return PathFor("never.dtrs");
  });
  Click(dialog.OK);

  EXPECT_TRUE(IsProgramEnding());
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(ListFolder(folder.path()), "");
  EXPECT_EQ(main.Caption(), QStringLiteral(u"無題"));
}

TEST_F(SaveOptionTest, SavesWithTheKeyOfTheInstallation) {
  // The key file has to exist before the dialog is loaded, because the key is read at that moment.
  WriteFileBytes(KeyFilePath(), FormatKeyFile(testing::MultiCharacterKey()));
  Type(main.Text, QStringLiteral(u"仲間だけの手紙"));
  ChooseSaveas();
  const QString path = PathFor("keyed.dtrs");
  SaveAs(path);

  // Decoding needs the same key in the record beforehand; DecodeMessageFile takes the path from
  // OpenPath and puts the text and the modes into the same record.
  MessageRecord reader = testing::MultiCharacterKey();
  reader.OpenPath = path.toStdU16String();
  DecodeMessageFile(reader);
  EXPECT_EQ(reader.DecodedText, u"仲間だけの手紙");
  EXPECT_EQ(reader.DisplayMode, 3);

  // A reader with the plain code table and no group key.
  MessageRecord stranger;
  LoadCodeTable(stranger);
  stranger.OpenPath = path.toStdU16String();
  // Either outcome is accepted: a wrong key may give some other text or make the decoder throw.
  // What must not happen is that the letter comes out readable.
  try {
    DecodeMessageFile(stranger);
    EXPECT_NE(stranger.DecodedText, u"仲間だけの手紙");
  } catch (const std::runtime_error&) {
  }
}

TEST_F(SaveOptionTest, BrokenKeyFileStopsTheSaveUntilTheNextLoad) {
  std::string key = FormatKeyFile(testing::MultiCharacterKey());
  // Checked before the replacement, because std::string::replace throws when the position is npos.
  // Both values are six characters long, so just this number changes in the file.
  const auto mask = key.find("0x1234");
  ASSERT_NE(mask, std::string::npos) << key;
  key.replace(mask, 6, "0x8000");
  WriteFileBytes(KeyFilePath(), key);

  Type(main.Text, QStringLiteral(u"本文"));
  ChooseSaveas();
  ClickControl("Hyoujitext2");
  // Prepared before the click, because the message about the key appears while OK is being
  // handled.
  prompts.AnswerMessage();
  Click(dialog.OK);

  const auto messages = prompts.Messages();
  ASSERT_EQ(messages.size(), 1u);
  const QString key_path = QString::fromStdU16String(PathText(KeyFilePath()));
  // The message begins with the general sentence, followed on a new line by the path of the key
  // file in brackets, so the user learns that the key is at fault and not the letter.
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral(u"ファイルを保存できませんでした。\n「") + key_path + QStringLiteral(u"」の ")))
      << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(QStringLiteral(u"行目: 「FirstMask」の値が大きすぎます")))
      << messages[0].toStdString();
  // The broken key is reported before a path is asked for.
  EXPECT_TRUE(prompts.Requests(PromptRequest::File).empty());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(SelectedStates(), QStringLiteral("01001"));
  EXPECT_EQ(main.Caption(), QStringLiteral(u"無題"));

  // The key is read at each load: mended, it takes effect once the dialog
  // has been closed and shown again.
  WriteFileBytes(KeyFilePath(), FormatKeyFile(testing::MultiCharacterKey()));
  // The file is already mended, but the dialog is still loaded and holds the earlier failure, so
  // OK reports it a second time.
  prompts.AnswerMessage();
  Click(dialog.OK);
  EXPECT_EQ(prompts.Messages().size(), 2u);
  // Cancel unloads the dialog, and the save item then loads it again with the mended key. Without
  // this step the save below would fail as well.
  Click(dialog.Cancel);
  ChooseSaveas();
  const QString path = PathFor("mended.dtrs");
  SaveAs(path);
  // Reading back with the group key shows that the mended key was really used for the save.
  MessageRecord reader = testing::MultiCharacterKey();
  reader.OpenPath = path.toStdU16String();
  DecodeMessageFile(reader);
  EXPECT_EQ(reader.DecodedText, u"本文");
}

}  // namespace
}  // namespace tegami::testing
