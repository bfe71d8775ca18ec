// 「試す」 in SaveOption: the snapshot played in the viewer as its receiver
// will see it, before anything is saved.
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <map>
#include <sstream>

#include "ViewerFixture.h"
#include "codec/CipherDecode.h"
#include "composer/SaveOption.h"
#include "platform/ProgramEnd.h"
#include "system/NativePath.h"

namespace tegami::testing {
namespace {

void Press(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center()); }

// Every entry of a folder with its kind, size, time and contents, so that a
// file written again with the same bytes shows too.
std::map<std::string, std::string> FolderState(const std::filesystem::path& folder) {
  std::map<std::string, std::string> state;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ostringstream item;
    item << static_cast<int>(entry.symlink_status().type()) << ' '
         << entry.last_write_time().time_since_epoch().count();
    if (entry.is_regular_file()) item << ' ' << ReadFileBytes(entry.path());
    state[entry.path().filename().string()] = item.str();
  }
  return state;
}

// What the viewer shows when a display has ended.
struct Shown {
  std::vector<std::int32_t> counters;  // StepCounter at each event processing
  std::uint32_t elapsed = 0;           // on the fake clock
  std::int32_t step_counter = 0;
  std::optional<std::int32_t> scroll_end;
  QString name;
  QImage surface, viewport;
  bool staff_visible = false;
  bool scroll_visible = false;
};

class PreviewTest : public ViewerTest {
 protected:
  PreviewTest() {
    main.SetMessagePreviewer(
        [this](const MessageRecord& message, QWidget* return_focus) { viewer.Preview(message, return_focus); });
    main.SetMessageOpener([this](const std::filesystem::path& path) { viewer.ShowFile(path); });
  }

  void UseDelays(int time_stamp, int staff_scroll) {
    WriteFileBytes(SettingsPath(), " " + std::to_string(time_stamp) + " \r\n " + std::to_string(staff_scroll) +
                                       " \r\n");
  }

  // Types the message into the composer and chooses "名前を付けて保存".
  void Compose(const std::u16string& text, const std::u16string& name) {
    main.Text->SetText(QString::fromStdU16String(text));
    main.NameBox->SetText(QString::fromStdU16String(name));
    main.Saveas->trigger();
  }

  OptionButton* DisplayButton(std::int32_t mode) const {
    return mode == 1 ? dialog.Hyouji1 : mode == 2 ? dialog.Hyouji2 : dialog.Hyouji3;
  }

  // Presses 試す, observing the waits as Open() does.
  std::vector<std::int32_t> Try(std::function<void(int)> each = {}, std::uint32_t clock_step = 0) {
    WaitObserver observer(viewer, clock, clock_step);
    observer.each = std::move(each);
    Press(dialog.Try);
    return observer.counters;
  }

  Shown Capture(std::vector<std::int32_t> counters, std::uint32_t start) const {
    return {std::move(counters),
            clock.Now() - start,
            viewer.StepCounter(),
            viewer.ScrollEnd(),
            viewer.NameText->Caption(),
            viewer.PictureText->Image().copy(),
            viewer.Staff->Image().copy(),
            viewer.Staff->isVisible(),
            viewer.TextScroll->isVisible()};
  }

  SaveOption& dialog = main.saveOption();
};

// The same steps, waits, counters and pictures as the decoded file with the
// same fields, at the delays of the settings file; only the caption differs.
TEST_F(PreviewTest, EachEffectPlaysAsTheDecodedFileWithTheSameFields) {
  UseDelays(30, 20);
  const std::u16string text = Lines(3) + u"\r\n" + Lines(40, u"長い行はここで折り返されるはずの文章です");
  for (const std::int32_t mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    const QString path = WriteMessage(Message(text).Mode(mode).From(u"送る人"));
    std::uint32_t start = clock.Now();
    const std::vector<std::int32_t> opened_counters = Open(path, {}, 10);
    const Shown opened = Capture(opened_counters, start);
    ASSERT_EQ(viewer.Caption(), path);
    ASSERT_TRUE(viewer.UnloadForm());

    Compose(text, u"送る人");
    Press(DisplayButton(mode));
    start = clock.Now();
    const std::vector<std::int32_t> tried_counters = Try({}, 10);
    const Shown tried = Capture(tried_counters, start);

    EXPECT_EQ(viewer.Caption(), QStringLiteral(u"プレビュー"));
    EXPECT_EQ(tried.counters, opened.counters);
    EXPECT_EQ(tried.elapsed, opened.elapsed);
    EXPECT_EQ(tried.step_counter, opened.step_counter);
    EXPECT_EQ(tried.scroll_end, opened.scroll_end);
    EXPECT_EQ(tried.name, opened.name);
    EXPECT_TRUE(tried.surface == opened.surface);
    EXPECT_TRUE(tried.viewport == opened.viewport);
    EXPECT_EQ(tried.staff_visible, opened.staff_visible);
    EXPECT_EQ(tried.scroll_visible, opened.scroll_visible);
    EXPECT_EQ(viewer.TimeStampDelay(), 30);
    EXPECT_EQ(viewer.StaffScrollDelay(), 20);
    EXPECT_TRUE(prompts.Requests(PromptRequest::Input).empty());
    ASSERT_TRUE(viewer.UnloadForm());
    ASSERT_TRUE(dialog.UnloadForm());
  }
}

// With a password and "消去する" chosen, and a letter saved before in the
// folder the save dialog chose: nothing appears, changes or goes in the
// program's folder, the working folder or that folder, no password is asked
// and the settings file is not created when it is missing.
TEST_F(PreviewTest, WritesReadsAndErasesNoFileAndAsksNoPassword) {
  TempDirectory working;
  const WorkingFolder in_working(working.path());
  for (const bool settings_missing : {false, true}) {
    SCOPED_TRACE(settings_missing);
    if (settings_missing) std::filesystem::remove(SettingsPath());
    if (!settings_missing) UseZeroDelays();
    Compose(u"まえの手紙", u"送る人");
    prompts.AnswerFile(files / "earlier.dtrs");
    Press(dialog.OK);
    ASSERT_TRUE(std::filesystem::exists(files / "earlier.dtrs"));

    Compose(u"秘密の手紙", u"送る人");
    Press(dialog.OptionDeleteFile1);
    dialog.PassWordText->SetText(QStringLiteral("secret"));
    Press(dialog.Hyouji1);
    const auto program_before = FolderState(program.path());
    const auto working_before = FolderState(working.path());
    const auto files_before = FolderState(files.path());

    Try({}, 10);
    EXPECT_EQ(viewer.Record().DecodedText, u"秘密の手紙");
    EXPECT_EQ(viewer.StepCounter(), 5);
    EXPECT_EQ(viewer.TimeStampDelay(), settings_missing ? 100 : 0);
    EXPECT_TRUE(viewer.Record().OpenPath.empty());
    EXPECT_TRUE(viewer.UnloadForm());

    EXPECT_EQ(FolderState(program.path()), program_before);
    EXPECT_EQ(FolderState(working.path()), working_before);
    EXPECT_EQ(FolderState(files.path()), files_before);
    EXPECT_EQ(std::filesystem::exists(SettingsPath()), !settings_missing);
    EXPECT_TRUE(prompts.Requests(PromptRequest::Input).empty());
    EXPECT_EQ(prompts.Requests(PromptRequest::File).size(), settings_missing ? 2u : 1u);
    ASSERT_TRUE(dialog.UnloadForm());
  }
}

// 試す, another option, 試す again, then OK: the dialog's record and choices,
// and the file's bytes, are those of the same choices saved without a preview.
TEST_F(PreviewTest, ChoicesAndSavedBytesAreTheSameWithAndWithoutAPreview) {
  UseZeroDelays();
  const auto choose = [this] {
    Press(dialog.Hyoujitext2);
    Press(dialog.DeleteFiletext1);
    dialog.PassWordText->SetText(QStringLiteral("pw"));
  };
  const auto choices = [this] {
    const MessageRecord& record = dialog.Record();
    QString states;
    for (const OptionButton* button :
         {dialog.Hyouji1, dialog.Hyouji2, dialog.Hyouji3, dialog.OptionDeleteFile1, dialog.OptionDeleteFile2}) {
      states += button->IsSelected() ? QLatin1Char('1') : QLatin1Char('0');
    }
    return states + QStringLiteral(" %1 %2 ").arg(record.DisplayMode).arg(record.DeleteMode) +
           QString::fromStdU16String(record.PassWordValue);
  };

  Compose(u"手紙\r\n二行目", u"送る人");
  choose();
  const QString plain_choices = choices();
  prompts.AnswerFile(files / "plain.dtrs");
  Press(dialog.OK);

  Compose(u"手紙\r\n二行目", u"送る人");
  choose();
  for (OptionButton* button : {dialog.Hyouji1, dialog.Hyouji3, dialog.Hyouji2}) {
    Press(button);
    Try();
    EXPECT_EQ(viewer.Record().DisplayMode, dialog.Record().DisplayMode);
    EXPECT_TRUE(viewer.UnloadForm());
  }
  EXPECT_EQ(choices(), plain_choices);
  prompts.AnswerFile(files / "tried.dtrs");
  Press(dialog.OK);

  EXPECT_FALSE(dialog.IsLoaded());
  EXPECT_EQ(main.Caption(), QString::fromStdU16String(PathText(files / "tried.dtrs")));
  EXPECT_EQ(ReadFileBytes(files / "tried.dtrs"), ReadFileBytes(files / "plain.dtrs"));
  EXPECT_EQ(ListFolder(files.path()), "plain.dtrs tried.dtrs");
}

// A close request during the preview is refused; the main window's "開く"
// and a dropped file only bring the preview to the front.
TEST_F(PreviewTest, PreviewRefusesToCloseWhilePlayingAndTheMenusOnlyRaiseIt) {
  UseZeroDelays();
  const QString letter = WriteMessage(Message(u"届いた手紙"));
  Compose(u"abcd", u"送る人");
  Press(dialog.Hyouji1);
  std::vector<bool> closed;
  Try([&](int) {
    closed.push_back(viewer.UnloadForm());
    main.Open->trigger();
    main.OpenMessageFile(letter);
  });
  EXPECT_EQ(closed, std::vector<bool>(closed.size(), false));
  EXPECT_GE(closed.size(), 4u);
  EXPECT_TRUE(prompts.Requests(PromptRequest::File).empty());
  EXPECT_EQ(viewer.Caption(), QStringLiteral(u"プレビュー"));
  EXPECT_EQ(viewer.Record().DecodedText, u"abcd");
  EXPECT_TRUE(viewer.UnloadForm());
}

// Closing the preview gives the activation back to 設定, which stayed open
// behind it, with the focus on 試す; closing it from the window's close
// button does the same.
TEST_F(PreviewTest, ClosingThePreviewActivatesTheDialogWithTheFocusOnTry) {
  UseZeroDelays();
  Compose(u"abc", u"送る人");
  for (const bool close_button : {false, true}) {
    SCOPED_TRACE(close_button);
    QApplication::setActiveWindow(&dialog);
    dialog.Hyouji2->setFocus();
    Try();
    // The window system takes an activation as an event of its own.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &viewer);

    if (close_button) {
      viewer.close();
      EXPECT_FALSE(viewer.IsLoaded());
    } else {
      EXPECT_TRUE(viewer.UnloadForm());
    }
    EXPECT_FALSE(viewer.isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &dialog);
    EXPECT_EQ(dialog.focusWidget(), dialog.Try);
  }

  // With 設定 closed meanwhile, closing the preview brings nothing back.
  Try();
  dialog.Cancel->click();
  EXPECT_TRUE(viewer.UnloadForm());
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(PreviewTest, EnterAndSpacePressTryWhenItHasTheFocus) {
  std::vector<std::int32_t> modes;
  std::vector<QWidget*> focus_targets;
  main.SetMessagePreviewer([&](const MessageRecord& message, QWidget* return_focus) {
    modes.push_back(message.DisplayMode);
    focus_targets.push_back(return_focus);
    EXPECT_EQ(message.SourceText, u"本文");
    EXPECT_EQ(message.SenderName, u"送る人");
  });
  Compose(u"本文", u"送る人");
  // Edits after the save item reach neither the file nor the preview.
  main.Text->SetText(QStringLiteral(u"後の本文"));
  Press(dialog.Hyouji2);
  QApplication::setActiveWindow(&dialog);
  dialog.Try->setFocus();
  QTest::keyClick(dialog.Try, Qt::Key_Return);
  Press(dialog.Hyouji1);
  dialog.Try->setFocus();
  QTest::keyClick(dialog.Try, Qt::Key_Space);
  EXPECT_EQ(modes, (std::vector<std::int32_t>{2, 1}));
  EXPECT_EQ(focus_targets, (std::vector<QWidget*>{dialog.Try, dialog.Try}));
}

// Characters that the file cannot carry: the save's warning first, then the
// preview shows them as the receiver gets them; declined, nothing plays.
TEST_F(PreviewTest, UnencodableCharactersAreShownAsReceivedAfterTheSavesWarning) {
  UseZeroDelays();
  Compose(u"晴れ😀 10〜20", u"김");
  prompts.AnswerConfirm(false);
  Try();
  EXPECT_FALSE(viewer.IsLoaded());

  prompts.AnswerConfirm(true);
  Try();
  EXPECT_EQ(viewer.Record().DecodedText, u"晴れ?? 10～20");
  EXPECT_EQ(viewer.NameText->Caption(), QStringLiteral("?"));
  EXPECT_TRUE(viewer.UnloadForm());

  prompts.AnswerConfirm(false);
  Press(dialog.OK);
  const auto confirms = prompts.Requests(PromptRequest::Confirm);
  ASSERT_EQ(confirms.size(), 3u);
  EXPECT_EQ(confirms[0].text, confirms[1].text);
  const auto body = [](const QString& text) { return text.left(text.lastIndexOf(QLatin1Char('\n'))); };
  EXPECT_EQ(body(confirms[0].text), body(confirms[2].text)) << confirms[0].text.toStdString();
  EXPECT_TRUE(confirms[0].text.contains(QStringLiteral(u"U+1F600")));
  EXPECT_TRUE(confirms[0].text.contains(QStringLiteral(u"U+301C")));
}

// 試す on a viewer that shows a letter only raises it; on a preview that has
// ended, the new choice plays in its place.
TEST_F(PreviewTest, TryRaisesALetterAndReplacesAnEndedPreview) {
  UseZeroDelays();
  const QString letter = WriteMessage(Message(u"届いた手紙"));
  Open(letter);
  Compose(u"新しい手紙", u"送る人");
  Try();
  EXPECT_EQ(viewer.Caption(), letter);
  EXPECT_EQ(viewer.Record().DecodedText, u"届いた手紙");
  EXPECT_TRUE(viewer.UnloadForm());

  Press(dialog.Hyouji3);
  Try();
  EXPECT_EQ(viewer.Record().DisplayMode, 3);
  Press(dialog.Hyouji2);
  Try();
  EXPECT_EQ(viewer.Caption(), QStringLiteral(u"プレビュー"));
  EXPECT_EQ(viewer.Record().DisplayMode, 2);
  EXPECT_TRUE(viewer.Staff->isVisible());
  EXPECT_EQ(viewer.StepCounter(), *viewer.ScrollEnd());

  // The next "開く" asks for a file again.
  EXPECT_TRUE(viewer.UnloadForm());
  Open(QString());
  EXPECT_EQ(viewer.Caption(), QStringLiteral("OpenFile"));
  EXPECT_EQ(prompts.Requests(PromptRequest::File).size(), 2u);
  EXPECT_TRUE(viewer.UnloadForm());
}

// Ending the program during a preview ends it at once, as during a letter.
TEST_F(PreviewTest, EndingTheProgramDuringThePreviewStopsIt) {
  UseZeroDelays();
  Compose(u"abcdef", u"送る人");
  Press(dialog.Hyouji1);
  const std::vector<std::int32_t> counters = Try([this](int tick) {
    if (tick == 2) main.Close->trigger();
  });
  EXPECT_TRUE(IsProgramEnding());
  EXPECT_EQ(counters, (std::vector<std::int32_t>{1, 2}));
  EXPECT_FALSE(viewer.isVisible());
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace tegami::testing
