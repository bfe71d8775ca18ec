/*
 * The tests drive the small window that edits two numbers, and check it against the bytes of the
 * settings file in a temporary program folder. A load reads the file and fills the boxes, or
 * creates the file with defaults when it is missing; an accept checks both boxes, writes the file
 * and unloads the form. Closing in any other way leaves the file alone. One form object is loaded
 * and unloaded many times within a test, so the tests also catch text, focus or values carried
 * over from an earlier load. A message the form is about to show needs its answer queued
 * beforehand.
 */
#include "settings/Options.h"

#include <gtest/gtest.h>

#include <QTest>
#include <optional>
#include <string>

#include "platform/Fonts.h"
#include "system/ProgramDirectory.h"
#include "settings/SettingsFile.h"
#include "support/HostileFiles.h"
#include "support/AccessibleTree.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDirectory.h"

namespace tegami {
namespace {

using testing::NextTabStop;
using testing::ReadFileBytes;
using testing::ScriptedPrompts;
using testing::TempDirectory;
using testing::WriteFileBytes;

// The exact bytes of a saved file: one number to a line, a space in the place of the sign, a space
// after the digits, then CR LF.
constexpr const char* kDefaultFile = " 100 \r\n 50 \r\n";

// Redirects the program folder to a temporary one and gives it back at the end. The form is
// declared last and so destroyed first, while the prompts and the folder still exist.
class OptionsTest : public ::testing::Test {
 protected:
  OptionsTest() { SetProgramDirectoryForTesting(folder.path()); }
  ~OptionsTest() override {
    // Unloads a form left open by the test while the redirected folder is still set, so nothing
    // done on unload can reach another folder.
    if (options.IsLoaded()) options.UnloadForm();
    SetProgramDirectoryForTesting({});
  }

  std::filesystem::path SettingsFile() const { return folder / u8"設定"; }
  std::string Boxes() const {
    // Joins both boxes for one comparison: defaults read as 100|50, and a lone bar means that both
    // are empty.
    return (options.TStext->Text() + QLatin1Char('|') + options.SStext->Text()).toStdString();
  }
  void Type(TextBox* box, const QString& text) {
    // Key clicks insert at the cursor, so the old text has to go first; otherwise typing 250 over
    // 100 would mix the two. Real key events are sent so that the box handles them as it would a
    // user's typing.
    box->clear();
    QTest::keyClicks(box, text);
  }

  TempDirectory folder;
  ScriptedPrompts prompts;
  Options options;
};

TEST_F(OptionsTest, LayoutAtLoad) {
  WriteFileBytes(SettingsFile(), kDefaultFile);
  options.ShowForm();
  EXPECT_EQ(options.Caption().toStdU16String(), u"速度変更");
  EXPECT_TRUE(options.windowFlags().testFlag(Qt::Tool));
  EXPECT_EQ(options.Client()->size(), QSize(313, 56));
  EXPECT_EQ(options.Frame1[0]->title().toStdU16String(), u"タイムスタンプ");
  EXPECT_EQ(options.Frame1[1]->title().toStdU16String(), u"スタッフスクロール");
  EXPECT_EQ(options.Frame1[0]->geometry(), QRect(16, 8, 105, 41));
  EXPECT_EQ(options.Frame1[1]->geometry(), QRect(136, 8, 121, 41));
  EXPECT_EQ(options.TStext->geometry(), QRect(32, 16, 33, 18));
  EXPECT_EQ(options.SStext->geometry(), QRect(40, 16, 33, 18));
  EXPECT_EQ(options.OK->geometry(), QRect(264, 32, 41, 17));
  EXPECT_EQ(options.OK->text(), QStringLiteral("OK"));
  EXPECT_FALSE(options.OK->autoDefault());
  EXPECT_EQ(options.focusWidget(), options.TStext);
  EXPECT_EQ(NextTabStop(options.TStext), options.SStext);
  EXPECT_EQ(NextTabStop(options.SStext), options.OK);
  EXPECT_EQ(options.font().family(), GothicFont().family()) << "ＭＳ ゴシック, or what stands in for it";
  EXPECT_EQ(options.TStext->font(), options.font()) << "the controls use the window's font";
}

TEST_F(OptionsTest, MissingFileShowsAndCreatesTheDefaults) {
  options.ShowForm();
  EXPECT_EQ(Boxes(), "100|50");
  // The defaults are written during the load itself, before anything is accepted, and without a
  // message.
  EXPECT_EQ(ReadFileBytes(SettingsFile()), kDefaultFile);
  EXPECT_TRUE(prompts.Requests().empty());
}

TEST_F(OptionsTest, AcceptWritesTheBoxesAndTheNextLoadShowsThem) {
  struct Case {
    QString time_stamp, staff_scroll;
    std::string bytes;
    std::string shown_again;
  };
  // Negative numbers put their sign where others have a space, so -5 starts its line at once.
  // Surrounding spaces and a plus sign are dropped. Halves go to the even neighbour: 2.5 becomes
  // 2, while 3.5 becomes 4.
  const Case cases[] = {
      {QStringLiteral("250"), QStringLiteral("30"), " 250 \r\n 30 \r\n", "250|30"},
      {QStringLiteral("-5"), QStringLiteral("0"), "-5 \r\n 0 \r\n", "-5|0"},
      {QStringLiteral(" 7 "), QStringLiteral("2.5"), " 7 \r\n 2 \r\n", "7|2"},
      {QStringLiteral("3.5"), QStringLiteral("+8"), " 4 \r\n 8 \r\n", "4|8"},
  };
  WriteFileBytes(SettingsFile(), kDefaultFile);
  for (const Case& c : cases) {
    options.ShowForm();
    Type(options.TStext, c.time_stamp);
    Type(options.SStext, c.staff_scroll);
    QTest::mouseClick(options.OK, Qt::LeftButton);
    EXPECT_FALSE(options.IsLoaded());
    EXPECT_FALSE(options.isVisible());
    EXPECT_EQ(ReadFileBytes(SettingsFile()), c.bytes);
    // The boxes now come from the file, so they show the rounded number and not the typed text:
    // 3.5 comes back as 4.
    options.ShowForm();
    EXPECT_EQ(Boxes(), c.shown_again);
    options.UnloadForm();
  }
}

TEST_F(OptionsTest, EnterInEitherBoxAccepts) {
  WriteFileBytes(SettingsFile(), kDefaultFile);
  for (int box = 0; box < 2; ++box) {
    options.ShowForm();
    Type(options.TStext, QStringLiteral("11"));
    // The value differs by round, 20 and then 21, so the second round cannot pass on the file that
    // the first one left behind.
    Type(options.SStext, QString::number(20 + box));
    QTest::keyClick(box == 0 ? options.TStext : options.SStext, Qt::Key_Return);
    EXPECT_FALSE(options.IsLoaded()) << "box " << box;
    EXPECT_EQ(ReadFileBytes(SettingsFile()), " 11 \r\n " + std::to_string(20 + box) + " \r\n");
  }
}

// A screen reader announces each box by its frame's caption.
TEST_F(OptionsTest, BoxesAreNamedByTheirFrames) {
  WriteFileBytes(SettingsFile(), kDefaultFile);
  options.ShowForm();
  EXPECT_EQ(testing::UnnamedFocusableControls(&options), QStringList());
  EXPECT_EQ(testing::AccessibleName(options.TStext).toStdU16String(), u"タイムスタンプ");
  EXPECT_EQ(testing::AccessibleName(options.SStext).toStdU16String(), u"スタッフスクロール");
  EXPECT_EQ(testing::AccessibleName(options.OK), QStringLiteral("OK"));
}

TEST_F(OptionsTest, CtrlEnterIsNoAccept) {
  WriteFileBytes(SettingsFile(), kDefaultFile);
  options.ShowForm();
  Type(options.TStext, QStringLiteral("11"));
  // With Ctrl held, Enter must neither accept nor alter the text: the form stays loaded, the typed
  // 11 remains, and the file keeps its defaults.
  QTest::keyClick(options.TStext, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(options.IsLoaded());
  EXPECT_EQ(Boxes(), "11|50");
  EXPECT_EQ(ReadFileBytes(SettingsFile()), kDefaultFile);
}

TEST_F(OptionsTest, CloseButtonWritesNothing) {
  WriteFileBytes(SettingsFile(), " 250 \r\n 30 \r\n");
  options.ShowForm();
  Type(options.TStext, QStringLiteral("1"));
  Type(options.SStext, QStringLiteral("2"));
  // Both boxes hold valid new numbers at this point, so an accept would have succeeded. The
  // unchanged file therefore shows that closing does not save.
  options.close();
  EXPECT_FALSE(options.IsLoaded());
  EXPECT_EQ(ReadFileBytes(SettingsFile()), " 250 \r\n 30 \r\n");
}

// Escape, in a box or on the button, closes as the close button does.
TEST_F(OptionsTest, EscapeClosesAndWritesNothing) {
  WriteFileBytes(SettingsFile(), " 250 \r\n 30 \r\n");
  // Pointers to members let one loop run over both boxes. Each gets an unsaved change first, so a
  // save on Escape would show in the file.
  for (const auto focus : {&Options::TStext, &Options::SStext}) {
    options.ShowForm();
    Type(options.*focus, QStringLiteral("1"));
    QTest::keyClick(options.*focus, Qt::Key_Escape);
    EXPECT_FALSE(options.IsLoaded());
    EXPECT_EQ(ReadFileBytes(SettingsFile()), " 250 \r\n 30 \r\n");
  }
  options.ShowForm();
  QTest::keyClick(options.OK, Qt::Key_Escape);
  EXPECT_FALSE(options.IsLoaded());
}

// A screen reader says what the numbers are.
TEST_F(OptionsTest, BoxesAreDescribedWithTheirUnit) {
  WriteFileBytes(SettingsFile(), kDefaultFile);
  options.ShowForm();
  for (TextBox* box : {options.TStext, options.SStext}) {
    EXPECT_TRUE(box->accessibleDescription().contains(QStringLiteral(u"ミリ秒")))
        << box->accessibleDescription().toStdString();
  }
}

TEST_F(OptionsTest, ShowingAgainWhileOpenKeepsWhatWasTyped) {
  WriteFileBytes(SettingsFile(), kDefaultFile);
  options.ShowForm();
  Type(options.TStext, QStringLiteral("123"));
  // The file changes behind the open form. A second show that read it again would give 1|2 and
  // lose the typed 123; the expected 123|50 keeps the typed text and the number of the first load.
  WriteFileBytes(SettingsFile(), " 1 \r\n 2 \r\n");
  options.ShowForm();
  EXPECT_EQ(Boxes(), "123|50") << "the file is not read again";
}

TEST_F(OptionsTest, UnreadableFileLeavesTheBoxesEmptyAndIsNotRewritten) {
  // In turn: no number, only one, a word in place of the first, and a number too large for 32
  // bits. One usable number is not enough, so 250 is not shown either.
  for (const std::string contents : {"", " 250 \r\n", "abc 30", "99999999999 1"}) {
    WriteFileBytes(SettingsFile(), contents);
    prompts.AnswerMessage();
    options.ShowForm();
    EXPECT_EQ(Boxes(), "|") << contents;
    EXPECT_EQ(ReadFileBytes(SettingsFile()), contents);
    options.UnloadForm();
    // Checked again after the unload, because a form that saved on closing would replace the
    // user's damaged file with something else.
    EXPECT_EQ(ReadFileBytes(SettingsFile()), contents);
  }
  const auto messages = prompts.Messages();
  // One message for each of the four contents, so the unloads in between reported nothing.
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_TRUE(messages[0].contains(QString::fromStdString(SettingsFile().string()))) << messages[0].toStdString();
}

// A FIFO, a device, a folder, a file too long or a link whose target is gone:
// the dialog neither hangs nor creates a file, and says it cannot read.
TEST_F(OptionsTest, HostileSettingsFilesLeaveTheBoxesEmptyAndCreateNothing) {
  // The oversized file starts with valid settings and continues with spaces, 13 bytes more than
  // the limit in all. Only its length can be the reason to refuse it, since the numbers at its
  // start would read well.
  for (const auto& hostile : testing::HostileFiles(kDefaultFile + std::string(kMaxSettingsFileSize, ' '))) {
    SCOPED_TRACE(hostile.name);
    TempDirectory program;
    // Each case gets a folder of its own, so nothing left by one can affect the next. The form is
    // unloaded before that folder goes away at the end of the round.
    SetProgramDirectoryForTesting(program.path());
    hostile.make(program / u8"設定");
    const std::string before = testing::ListFolder(program.path());
    prompts.AnswerMessage();

    options.ShowForm();

    EXPECT_EQ(Boxes(), "|");
    // The test stops here when no message came, since taking the last element of an empty list is
    // undefined.
    ASSERT_FALSE(prompts.Messages().empty());
    EXPECT_TRUE(prompts.Messages().back().contains(QStringLiteral(u"読み込めませんでした")))
        << prompts.Messages().back().toStdString();
    options.UnloadForm();
    EXPECT_EQ(testing::ListFolder(program.path()), before);
    EXPECT_FALSE(std::filesystem::exists(program / "gone"));
  }
}

TEST_F(OptionsTest, BadBoxTextIsNamedKeepsTheFocusAndWritesNothing) {
  struct Case {
    QString time_stamp, staff_scroll;
    int bad_box;
    const char16_t* named;
  };
  // 2147483648 is one more than the largest accepted number. The exponent form 1e3 is refused even
  // though decimals such as 2.5 are accepted elsewhere. An empty box counts as bad text and not as
  // zero.
  const Case cases[] = {
      {QString(), QStringLiteral("30"), 0, u"タイムスタンプ"},
      {QStringLiteral("abc"), QStringLiteral("30"), 0, u"タイムスタンプ"},
      {QStringLiteral("250"), QStringLiteral("2147483648"), 1, u"スタッフスクロール"},
      {QStringLiteral("250"), QStringLiteral("1e3"), 1, u"スタッフスクロール"},
  };
  WriteFileBytes(SettingsFile(), kDefaultFile);
  options.ShowForm();
  for (const Case& c : cases) {
    Type(options.TStext, c.time_stamp);
    Type(options.SStext, c.staff_scroll);
    prompts.AnswerMessage();
    // Enter is always pressed in the first box, so when the second one is bad the focus has to
    // move there. The form stays open from case to case, which also shows that a refused accept
    // leaves it usable.
    QTest::keyClick(options.TStext, Qt::Key_Return);
    TextBox* bad = c.bad_box == 0 ? options.TStext : options.SStext;
    EXPECT_TRUE(options.IsLoaded());
    const auto requests = prompts.Requests(testing::PromptRequest::Message);
    ASSERT_FALSE(requests.empty()) << "no message about the bad box";
    EXPECT_EQ(requests.back().owner, &options);
    EXPECT_EQ(options.focusWidget(), bad);
    ASSERT_FALSE(prompts.Messages().empty());
    const QString message = prompts.Messages().back();
    EXPECT_TRUE(message.contains(QString::fromUtf16(c.named))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("2147483647"))) << "says what the box accepts";
    EXPECT_EQ(ReadFileBytes(SettingsFile()), kDefaultFile);
  }
}

TEST_F(OptionsTest, MessageQuotesOnlyTheStartOfALongBoxText) {
  const QString emoji = QStringLiteral(u"😀");  // two UTF-16 units
  const struct Case {
    const char* name;
    QString text;
    // The cut is at 24 UTF-16 units: twelve times two characters fill it exactly. With 22 letters
    // before it, an emoji takes units 23 and 24 and is kept; with 23 letters it would need unit 25
    // and is left out.
    QString quoted;  // what the message quotes, up to the ellipsis
  } cases[] = {
      {"ASCII", QString(QStringLiteral("1 ")).repeated(20000), QString(QStringLiteral("1 ")).repeated(12)},
      // The 24th unit is the first half of a pair: the pair stays out whole.
      {"a pair across the cut", QString(23, QLatin1Char('x')) + emoji.repeated(100), QString(23, QLatin1Char('x'))},
      {"a pair just inside the cut", QString(22, QLatin1Char('x')) + emoji.repeated(100),
       QString(22, QLatin1Char('x')) + emoji},
  };
  WriteFileBytes(SettingsFile(), kDefaultFile);
  options.ShowForm();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set directly rather than typed, since the first text is 40000 characters long and a key
    // event for each would be slow.
    options.TStext->SetText(c.text);
    // Messages from earlier cases stay in the list, so the check is for exactly one more than
    // before.
    const std::size_t seen = prompts.Messages().size();
    prompts.AnswerMessage();
    QTest::keyClick(options.TStext, Qt::Key_Return);
    ASSERT_EQ(prompts.Messages().size(), seen + 1);
    const QString message = prompts.Messages().back();
    EXPECT_LT(message.size(), 200) << message.left(300).toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral(u"「") + c.quoted + QChar(u'…') + QStringLiteral(u"」")))
        << message.toStdString();
    // Goes through the whole message and not just the quotation: a high surrogate needs a low one
    // right after it, and a low one needs a high one right before it. The bounds are tested first,
    // so a half at either end counts as unpaired.
    for (qsizetype i = 0; i < message.size(); ++i) {
      const bool paired = message.at(i).isHighSurrogate() ? i + 1 < message.size() && message.at(i + 1).isLowSurrogate()
                          : message.at(i).isLowSurrogate() ? i > 0 && message.at(i - 1).isHighSurrogate()
                                                           : true;
      EXPECT_TRUE(paired) << "a lone surrogate at " << i;
    }
    EXPECT_EQ(ReadFileBytes(SettingsFile()), kDefaultFile);
  }
}

TEST_F(OptionsTest, WriteFailuresAreReportedAndTheProgramGoesOn) {
  // The program's folder is gone: the defaults are shown, creating the file
  // fails with a message.
  SetProgramDirectoryForTesting(folder / "gone");
  prompts.AnswerMessage();
  options.ShowForm();
  EXPECT_EQ(Boxes(), "100|50");
  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_TRUE(prompts.Messages()[0].contains(QString::fromUtf8("gone"))) << prompts.Messages()[0].toStdString();

  // Accepting fails the same way: the dialog stays open with what was typed.
  prompts.AnswerMessage();
  Type(options.TStext, QStringLiteral("250"));
  QTest::mouseClick(options.OK, Qt::LeftButton);
  EXPECT_TRUE(options.IsLoaded());
  EXPECT_EQ(Boxes(), "250|50");
  EXPECT_EQ(prompts.Messages().size(), 2u);
  // A failed save must not make the program's folder by itself.
  EXPECT_FALSE(std::filesystem::exists(folder / "gone"));

  // Once the folder is there again the same accept succeeds.
  std::filesystem::create_directory(folder / "gone");
  // No message is queued and nothing is typed again: the 250 kept from the failed attempt is what
  // gets saved.
  QTest::mouseClick(options.OK, Qt::LeftButton);
  EXPECT_FALSE(options.IsLoaded());
  EXPECT_EQ(ReadFileBytes(folder / "gone" / u8"設定"), " 250 \r\n 50 \r\n");
}

// Whatever an earlier load showed or the user typed before closing, each
// load shows the file as it is now, and nothing else.
TEST_F(OptionsTest, EachLoadShowsTheFileAsItIsThenNotWhatWasTypedBefore) {
  struct Case {
    const char* what;
    // Missing and empty are different cases: no file brings the defaults and no message, while an
    // empty file is reported and leaves the boxes empty.
    std::optional<std::string> contents;  // none: the file is missing
    std::string boxes;
    bool reported;
  };
  const Case cases[] = {
      {"a file that cannot be read", std::string(" 250 \r\n"), "|", true},
      {"an empty file", std::string(), "|", true},
      {"a missing file", std::nullopt, "100|50", false},
      {"a readable file", std::string(" 7 \r\n 9 \r\n"), "7|9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(SettingsFile(), " 250 \r\n 30 \r\n");
    options.ShowForm();
    ASSERT_EQ(Boxes(), "250|30");
    Type(options.TStext, QStringLiteral("12"));
    Type(options.SStext, QStringLiteral("34"));
    // Moves the focus away before closing, so that finding it in the first box after the next load
    // proves that the load put it there.
    options.OK->setFocus();
    options.close();
    ASSERT_FALSE(options.IsLoaded());
    if (c.contents) {
      WriteFileBytes(SettingsFile(), *c.contents);
    } else {
      std::filesystem::remove(SettingsFile());
    }
    // An answer is queued only where a message is expected.
    if (c.reported) prompts.AnswerMessage();

    options.ShowForm();

    // Neither the loaded 250|30 nor the typed 12|34 may remain. In the first case the file still
    // holds a readable 250, and the box has to be empty all the same.
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_EQ(options.focusWidget(), options.TStext);
    options.UnloadForm();
  }
}

}  // namespace
}  // namespace tegami
