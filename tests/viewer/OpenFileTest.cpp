// The viewer's load sequence: placement, settings, the open dialog, decoding,
// erasing, the password, and what the window shows at each way out.

#include <QAction>
#include <QScrollBar>
#include <filesystem>

#include "ViewerFixture.h"
#include "codec/CipherDecode.h"
#include "platform/Controls.h"
#include "system/NativePath.h"
#include "platform/PictureBox.h"
#include "system/ProgramDirectory.h"
#include "platform/ProgramEnd.h"
#include "platform/Twips.h"

namespace tegami::testing {
namespace {

// The exact bytes a load must leave on disk when it found no settings file. The comparison is on
// the whole file, so spacing and line ends count as much as the two numbers.
const std::string kDefaultSettings = "\x20\x31\x30\x30\x20\x0D\x0A\x20\x35\x30\x20\x0D\x0A";

bool Exists(const QString& path) { return std::filesystem::exists(NativePath(path.toStdU16String())); }

TEST_F(ViewerTest, CancelledDialogLeavesAnEmptyViewerThatClosesAtOnce) {
  UseZeroDelays();
  const QColor default_color = viewer.PictureText->BackColor();
  main.MoveTwips(1500, 1200);

  // An empty name stands for a cancelled dialog. Open returns the step counter as seen at each
  // wait of the playback, so an empty result means that no effect ran.
  EXPECT_TRUE(Open(QString()).empty());

  ASSERT_EQ(prompts.Requests(PromptRequest::File).size(), 1u);
  const FileDialogRequest request = prompts.Requests(PromptRequest::File)[0].file;
  EXPECT_EQ(request.kind, FileDialogRequest::Open);
  EXPECT_EQ(request.owner, &viewer);
  EXPECT_EQ(request.title, QStringLiteral(u"ファイルを開く"));
  EXPECT_TRUE(request.file_must_exist);
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].first, QStringLiteral(u"Dtrsファイル"));
  EXPECT_EQ(request.filters[0].second, QStringLiteral("*.dtrs"));

  EXPECT_TRUE(viewer.isVisible());
  // Positions are held in whole pixels.
  EXPECT_EQ(viewer.LeftTwips(), PixelsToTwips(TwipsToPixels(main.LeftTwips() + 500)));
  EXPECT_EQ(viewer.TopTwips(), PixelsToTwips(TwipsToPixels(main.TopTwips() + 500)));
  EXPECT_EQ(viewer.Caption(), QStringLiteral("OpenFile"));
  EXPECT_EQ(viewer.NameText->Caption(), QString());
  EXPECT_EQ(viewer.PictureText->BackColor(), default_color);
  EXPECT_EQ(viewer.StepCounter(), 0);
  EXPECT_TRUE(viewer.UnloadForm());
}

// The viewer object serves every load of the run: after each effect, and
// after a preview, a cancelled dialog shows the surface in its default
// colour again, with nothing of the earlier message on it.
TEST_F(ViewerTest, CancelledDialogAfterAMessageShowsTheDefaultSurfaceAgain) {
  UseZeroDelays();
  const QColor default_color = viewer.PictureText->BackColor();
  // The same viewer goes through all eight combinations in turn, so a colour, scroll bar or
  // picture left by one effect would show up at the cancelled dialog after it.
  for (const std::int32_t mode : {1, 2, 3, 0}) {
    for (const bool preview : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << (preview ? " preview" : " file"));
      if (preview) {
        MessageRecord message;
        message.SourceText = Lines(5);
        message.SenderName = u"送る人";
        message.DisplayMode = mode;
        viewer.Preview(message, nullptr);
      } else {
        Open(WriteMessage(Message(Lines(5)).Mode(mode)));
      }
      ASSERT_TRUE(viewer.UnloadForm());

      Open(QString());
      EXPECT_EQ(viewer.Caption(), QStringLiteral("OpenFile"));
      EXPECT_EQ(viewer.NameText->Caption(), QString());
      EXPECT_EQ(viewer.PictureText->BackColor(), default_color);
      // The background colour alone would not reveal old text, so the picture itself is searched
      // for pixels of another colour.
      EXPECT_EQ(CountOther(viewer.PictureText->Image(), viewer.PictureText->Image().rect(), default_color), 0);
      EXPECT_FALSE(viewer.Staff->isVisible());
      EXPECT_FALSE(viewer.TextScroll->isVisible());
      EXPECT_TRUE(viewer.UnloadForm());
    }
  }
}

TEST_F(ViewerTest, MissingSettingsFileGivesTheDefaultsAndIsCreatedInTheProgramFolder) {
  std::vector<std::int32_t> counters;
  {
    // The working folder is moved away from the program folder, so a settings file written to a
    // relative path would land beside the messages and be caught by the last check.
    const WorkingFolder in_files(files.path());
    const QString path = WriteMessage(Message(u"ab").Mode(1));

    // Each event processing moves the clock by 10 ms: a wait of 100 ms sees ten.
    counters = Open(path, {}, 10);
  }

  EXPECT_EQ(viewer.TimeStampDelay(), 100);
  EXPECT_EQ(viewer.StaffScrollDelay(), 50);
  // Two characters make two steps. At 100 ms a step and 10 ms a reading, the counter is seen ten
  // times as 1 and ten times as 2; a delay of 50 would give five of each.
  std::vector<std::int32_t> expected(10, 1);
  expected.insert(expected.end(), 10, 2);
  EXPECT_EQ(counters, expected);
  EXPECT_EQ(ReadFileBytes(SettingsPath()), kDefaultSettings);
  EXPECT_FALSE(std::filesystem::exists(files / u8"設定"));
}

TEST_F(ViewerTest, SettingsFileThatCannotBeCreatedIsNoFailure) {
  // The folder itself does not exist, so creating the settings file in it fails. The load must go
  // on with the defaults, without a message and without making the folder.
  const std::filesystem::path absent = program / "absent";
  SetProgramDirectoryForTesting(absent);
  const QString path = WriteMessage(Message(u"x").Mode(3));

  Open(path);

  EXPECT_TRUE(prompts.Messages().empty());
  EXPECT_EQ(viewer.TimeStampDelay(), 100);
  EXPECT_EQ(viewer.StaffScrollDelay(), 50);
  EXPECT_FALSE(std::filesystem::exists(absent));
  EXPECT_EQ(viewer.Caption(), path);
}

TEST_F(ViewerTest, UnreadableSettingsKeepWhatWasReadAndAreNotRewritten) {
  // Only the first delay is there, so reading fails at the second. A file that exists but cannot
  // be read to its end is left as it is, unlike a missing one, which is created.
  WriteFileBytes(SettingsPath(), " 250 \r\n");
  const QString path = WriteMessage(Message(u"x"));

  Open(path);

  EXPECT_EQ(viewer.TimeStampDelay(), 250);
  // This is the value held before any successful read, not the default of 50: the defaults belong
  // to a missing file.
  EXPECT_EQ(viewer.StaffScrollDelay(), 0);
  EXPECT_EQ(ReadFileBytes(SettingsPath()), " 250 \r\n");

  // A later load keeps the earlier load's delays where its reading fails.
  ASSERT_TRUE(viewer.UnloadForm());
  WriteFileBytes(SettingsPath(), " 30 \r\n 40 \r\n");
  Open(path);
  ASSERT_TRUE(viewer.UnloadForm());
  // " 7 " reads the first delay and fails at the second; "x" fails at once.
  for (const std::string& broken : {std::string(" 7 \r\n"), std::string("x")}) {
    // The order of the two cases matters. The first changes 30 to 7 and leaves 40 alone; the
    // second reads nothing, so the 7 expected there is the one the first case left behind.
    WriteFileBytes(SettingsPath(), broken);

    Open(path);

    EXPECT_EQ(viewer.TimeStampDelay(), 7) << broken;
    EXPECT_EQ(viewer.StaffScrollDelay(), 40) << broken;
    EXPECT_EQ(ReadFileBytes(SettingsPath()), broken);
    ASSERT_TRUE(viewer.UnloadForm());
  }
}

// No password, no prompt; the right one, asked once: either way the message
// plays, from its sender.
TEST_F(ViewerTest, MessageWithoutPasswordOrWithTheRightOnePlays) {
  UseZeroDelays();
  for (const std::u16string& password : {std::u16string(), std::u16string(u"Secret")}) {
    SCOPED_TRACE(password.empty() ? "no password" : "the right password");
    const QString path = WriteMessage(Message(u"abc").Mode(1).From(u"山田").Password(password));
    if (!password.empty()) prompts.AnswerInput(QString::fromStdU16String(password));
    // The recorded requests pile up over the loop, so the count is taken before the load and only
    // the difference is checked.
    const std::size_t asked = prompts.Requests(PromptRequest::Input).size();

    EXPECT_EQ(Open(path), (std::vector<std::int32_t>{1, 2, 3}));

    EXPECT_EQ(prompts.Requests(PromptRequest::Input).size(), asked + (password.empty() ? 0 : 1));
    EXPECT_EQ(viewer.Caption(), path);
    EXPECT_EQ(viewer.NameText->Caption(), QStringLiteral(u"山田"));
    EXPECT_GT(CountOther(viewer.PictureText->Image(), viewer.PictureText->rect(), Qt::white), 0);
    EXPECT_TRUE(viewer.UnloadForm());
  }
}

TEST_F(ViewerTest, WrongPasswordShowsNothingAndTheMarkedFileIsGoneAllTheSame) {
  UseZeroDelays();
  // The comparison is exact: a different case, a trailing space and an empty answer all count as
  // wrong.
  for (const QString& answer : {QStringLiteral("secret"), QStringLiteral("Secret "), QString()}) {
    SCOPED_TRACE(answer.toStdString());
    const QString path = WriteMessage(Message(u"秘密の本文").Mode(1).Erase().Password(u"Secret"));
    prompts.AnswerInput(answer);
    // Both answers are queued before the load, because Open runs through the prompt and the
    // message that follows it before it returns.
    prompts.AnswerMessage();

    EXPECT_TRUE(Open(path).empty());

    const PromptRequest input = prompts.Requests(PromptRequest::Input).back();
    EXPECT_EQ(input.text, QStringLiteral(u"PassWordを入力してください。"));
    EXPECT_EQ(input.title, QStringLiteral("PassWord"));
    EXPECT_TRUE(input.masked);
    const PromptRequest message = prompts.Requests(PromptRequest::Message).back();
    EXPECT_EQ(message.text, QStringLiteral(u"PassWordが違います。"));
    EXPECT_EQ(message.title, ProgramTitle());

    EXPECT_FALSE(Exists(path));
    // The caption and the white surface are set although the password failed; the sender's name
    // and the text are held back.
    EXPECT_EQ(viewer.Caption(), path);
    EXPECT_EQ(viewer.NameText->Caption(), QString());
    EXPECT_EQ(viewer.PictureText->BackColor(), QColor(Qt::white));
    EXPECT_EQ(CountOther(viewer.PictureText->Image(), viewer.PictureText->rect(), Qt::white), 0);
    // The counter must read 5, as many as the text has characters, although no wait was seen and
    // nothing was drawn.
    EXPECT_EQ(viewer.StepCounter(), 5);
    EXPECT_TRUE(viewer.UnloadForm());
  }
}

TEST_F(ViewerTest, RightPasswordPlaysTheMessage) {
  UseZeroDelays();
  const QString path = WriteMessage(Message(u"abc").Mode(1).Password(u"Secret"));
  prompts.AnswerInput(QStringLiteral("Secret"));

  EXPECT_EQ(Open(path), (std::vector<std::int32_t>{1, 2, 3}));
  // No sender was given to this message, so the name is the one the Message helper fills in by
  // itself.
  EXPECT_EQ(viewer.NameText->Caption(), QStringLiteral(u"差出人"));
  EXPECT_TRUE(viewer.UnloadForm());
}

TEST_F(ViewerTest, ShowingTheViewerAgainDuringPlaybackOnlyRaisesIt) {
  UseZeroDelays();
  const QString path = WriteMessage(Message(u"abc").Mode(1));

  // The callback runs inside each wait, so the menu action arrives in the middle of the playback.
  // Unbroken counters and a single file request show that no second load was started.
  const auto counters = Open(path, [this](int) {
    main.Open->trigger();
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_TRUE(viewer.IsPlaying());
  });

  EXPECT_EQ(counters, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(prompts.Requests(PromptRequest::File).size(), 1u);
}

TEST_F(ViewerTest, ClosingTheMainWindowDuringPlaybackEndsAtOnce) {
  UseZeroDelays();
  prompts.AnswerFile(WriteMessage(Message(u"abcdef").Mode(1)));
  // The observer and the file answer must be in place before the action is triggered, since the
  // whole load and playback run inside that call.
  WaitObserver observer(viewer, clock, 0);
  observer.each = [this](int tick) {
    // Closing at the second reading must end the wait and the effect too: a 3 in the counters
    // would mean that another step ran after the close.
    if (tick == 2) main.close();
  };

  main.Open->trigger();

  EXPECT_EQ(observer.counters, (std::vector<std::int32_t>{1, 2}));
  EXPECT_TRUE(IsProgramEnding());
  EXPECT_FALSE(viewer.isVisible());
  EXPECT_FALSE(main.isVisible());
  EXPECT_FALSE(viewer.IsPlaying());
}

TEST_F(ViewerTest, DialogAndPromptCannotCloseTheViewerWhileTheLoadRuns) {
  UseZeroDelays();
  const QString path = WriteMessage(Message(u"abc").Mode(3).Password(u"pw"));
  // This answer is worked out while the dialog is up, so both calls reach a viewer that is still
  // loading. Showing it again must not ask for a second file, and unloading must be refused.
  prompts.AnswerFile([&](const FileDialogRequest&) {
    viewer.ShowForm();
    EXPECT_FALSE(viewer.UnloadForm());
    return path;
  });
  prompts.AnswerInput([&] {
    EXPECT_FALSE(viewer.UnloadForm());
    return QStringLiteral("pw");
  });

  viewer.ShowForm();

  EXPECT_EQ(prompts.Requests(PromptRequest::File).size(), 1u);
  EXPECT_EQ(viewer.Caption(), path);
  // The refusal lasts only as long as the load; once it is over, the same call succeeds.
  EXPECT_TRUE(viewer.UnloadForm());
}

// The file's last record spells the minus sign alone, which is no number.
QString DamagedMessage(const QString& path) {
  MessageRecord key;
  LoadCodeTable(key);
  // The length written below counts bytes, so the code is turned into UTF-8 before it is measured.
  const std::string minus = ToUtf8(key.MinusCode);
  std::string bytes = ReadFileBytes(NativePath(path.toStdU16String()));
  // The explicit 2 keeps the zero byte, at which a plain literal would be cut off. The length
  // follows as two bytes, low one first, which holds for codes shorter than 128 bytes whatever the
  // sign of char.
  bytes += std::string("\x08\x00", 2) + static_cast<char>(minus.size()) + '\0' + minus;
  WriteFileBytes(NativePath(path.toStdU16String()), bytes);
  return path;
}

TEST_F(ViewerTest, FileThatCannotBeReadIsReportedAndKept) {
  UseZeroDelays();
  const std::string settings = ReadFileBytes(SettingsPath());
  std::filesystem::create_directory(files / "folder.dtrs");
  struct Case {
    const char* name;
    QString path;
  };
  // The damaged message is marked for erasing and has a password, so it shows that a file must be
  // read successfully before it is erased or a password is asked.
  const Case cases[] = {
      {"damaged", DamagedMessage(WriteMessage(Message(u"abc").Mode(1).Erase().Password(u"pw")))},
      {"a folder", QString::fromStdU16String(PathText(files / "folder.dtrs"))},
      {"vanished", QString::fromStdU16String(PathText(files / "gone.dtrs"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.AnswerMessage();

    EXPECT_TRUE(Open(c.path).empty());

    ASSERT_FALSE(prompts.Messages().empty());
    EXPECT_TRUE(prompts.Messages().back().contains(c.path)) << prompts.Messages().back().toStdString();
    EXPECT_EQ(prompts.Requests(PromptRequest::Message).back().title, ProgramTitle());
    EXPECT_TRUE(prompts.Requests(PromptRequest::Input).empty());
    // The path becomes the caption only after a successful read, so the form's own caption is
    // still there.
    EXPECT_EQ(viewer.Caption(), QStringLiteral("OpenFile"));
    EXPECT_TRUE(viewer.UnloadForm());
  }
  EXPECT_TRUE(Exists(cases[0].path));
  EXPECT_EQ(ReadFileBytes(SettingsPath()), settings);
}

TEST_F(ViewerTest, BrokenKeyFileStopsTheLoadBeforeAnyFileIsAsked) {
  UseZeroDelays();
  WriteFileBytes(program / u8"鍵", "FirstMask = 0x8000\n");
  // Only a message is answered, not a file dialog: the key file is checked first, and the load
  // ends there with the viewer open but empty.
  prompts.AnswerMessage();

  viewer.ShowForm();

  EXPECT_TRUE(prompts.Requests(PromptRequest::File).empty());
  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_TRUE(prompts.Messages()[0].contains(QStringLiteral(u"鍵"))) << prompts.Messages()[0].toStdString();
  EXPECT_TRUE(viewer.isVisible());
  EXPECT_TRUE(viewer.UnloadForm());
}

TEST_F(ViewerTest, EachLoadStartsAfresh) {
  UseZeroDelays();
  Open(WriteMessage(Message(u"first").From(u"一").Mode(3), "one.dtrs"));
  ASSERT_TRUE(viewer.UnloadForm());

  Open(QString());

  EXPECT_EQ(prompts.Requests(PromptRequest::File).size(), 2u);
  EXPECT_EQ(viewer.Caption(), QStringLiteral("OpenFile"));
  EXPECT_EQ(viewer.NameText->Caption(), QString());
  // The decoded text of the first message must go too, although the cancelled load read nothing to
  // put in its place.
  EXPECT_TRUE(viewer.Record().DecodedText.empty());
  EXPECT_TRUE(viewer.UnloadForm());
}

}  // namespace
}  // namespace tegami::testing
