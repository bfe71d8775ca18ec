#include "settings/Options.h"

#include <gtest/gtest.h>

#include <QTest>
#include <string>

#include "platform/Fonts.h"
#include "platform/ProgramDirectory.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDirectory.h"

namespace tegami {
namespace {

using testing::ReadFileBytes;
using testing::ScriptedPrompts;
using testing::TempDirectory;
using testing::WriteFileBytes;

constexpr const char* kDefaultFile = " 100 \r\n 50 \r\n";

QWidget* NextTabStop(QWidget* from) {
  QWidget* next = from->nextInFocusChain();
  while (next != from && (next->focusPolicy() & Qt::TabFocus) == 0) next = next->nextInFocusChain();
  return next;
}

class OptionsTest : public ::testing::Test {
 protected:
  OptionsTest() { SetProgramDirectoryForTesting(folder.path()); }
  ~OptionsTest() override {
    if (options.IsLoaded()) options.UnloadForm();
    SetProgramDirectoryForTesting({});
  }

  std::filesystem::path SettingsFile() const { return folder / "設定"; }
  std::string Boxes() const {
    return (options.TStext->Text() + QLatin1Char('|') + options.SStext->Text()).toStdString();
  }
  void Type(TextBox* box, const QString& text) {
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
  EXPECT_EQ(ReadFileBytes(SettingsFile()), kDefaultFile);
  EXPECT_TRUE(prompts.Requests().empty());
}

TEST_F(OptionsTest, AcceptWritesTheBoxesAndTheNextLoadShowsThem) {
  struct Case {
    QString time_stamp, staff_scroll;
    std::string bytes;
    std::string shown_again;
  };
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
    Type(options.SStext, QString::number(20 + box));
    QTest::keyClick(box == 0 ? options.TStext : options.SStext, Qt::Key_Return);
    EXPECT_FALSE(options.IsLoaded()) << "box " << box;
    EXPECT_EQ(ReadFileBytes(SettingsFile()), " 11 \r\n " + std::to_string(20 + box) + " \r\n");
  }
}

TEST_F(OptionsTest, CloseButtonWritesNothing) {
  WriteFileBytes(SettingsFile(), " 250 \r\n 30 \r\n");
  options.ShowForm();
  Type(options.TStext, QStringLiteral("1"));
  Type(options.SStext, QStringLiteral("2"));
  options.close();
  EXPECT_FALSE(options.IsLoaded());
  EXPECT_EQ(ReadFileBytes(SettingsFile()), " 250 \r\n 30 \r\n");
}

TEST_F(OptionsTest, ShowingAgainWhileOpenKeepsWhatWasTyped) {
  WriteFileBytes(SettingsFile(), kDefaultFile);
  options.ShowForm();
  Type(options.TStext, QStringLiteral("123"));
  WriteFileBytes(SettingsFile(), " 1 \r\n 2 \r\n");
  options.ShowForm();
  EXPECT_EQ(Boxes(), "123|50") << "the file is not read again";
}

TEST_F(OptionsTest, UnreadableFileLeavesTheBoxesEmptyAndIsNotRewritten) {
  for (const std::string contents : {"", " 250 \r\n", "abc 30", "99999999999 1"}) {
    WriteFileBytes(SettingsFile(), contents);
    prompts.AnswerMessage();
    options.ShowForm();
    EXPECT_EQ(Boxes(), "|") << contents;
    EXPECT_EQ(ReadFileBytes(SettingsFile()), contents);
    options.UnloadForm();
    EXPECT_EQ(ReadFileBytes(SettingsFile()), contents);
  }
  const auto messages = prompts.Messages();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_TRUE(messages[0].contains(QString::fromStdString(SettingsFile().string()))) << messages[0].toStdString();
}

TEST_F(OptionsTest, BadBoxTextIsNamedKeepsTheFocusAndWritesNothing) {
  struct Case {
    QString time_stamp, staff_scroll;
    int bad_box;
    const char16_t* named;
  };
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
    QTest::keyClick(options.TStext, Qt::Key_Return);
    TextBox* bad = c.bad_box == 0 ? options.TStext : options.SStext;
    EXPECT_TRUE(options.IsLoaded());
    EXPECT_EQ(options.focusWidget(), bad);
    ASSERT_FALSE(prompts.Messages().empty());
    const QString message = prompts.Messages().back();
    EXPECT_TRUE(message.contains(QString::fromUtf16(c.named))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("2147483647"))) << "says what the box accepts";
    EXPECT_EQ(ReadFileBytes(SettingsFile()), kDefaultFile);
  }
}

TEST_F(OptionsTest, MessageQuotesOnlyTheStartOfALongBoxText) {
  WriteFileBytes(SettingsFile(), kDefaultFile);
  options.ShowForm();
  options.TStext->SetText(QString(QStringLiteral("1 ")).repeated(20000));
  prompts.AnswerMessage();
  QTest::keyClick(options.TStext, Qt::Key_Return);
  ASSERT_EQ(prompts.Messages().size(), 1u);
  const QString message = prompts.Messages()[0];
  EXPECT_LT(message.size(), 200) << message.left(300).toStdString();
  EXPECT_TRUE(message.contains(QString(QStringLiteral("1 ")).repeated(12) + QChar(u'…'))) << message.toStdString();
  EXPECT_EQ(ReadFileBytes(SettingsFile()), kDefaultFile);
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
  EXPECT_FALSE(std::filesystem::exists(folder / "gone"));

  // Once the folder is there again the same accept succeeds.
  std::filesystem::create_directory(folder / "gone");
  QTest::mouseClick(options.OK, Qt::LeftButton);
  EXPECT_FALSE(options.IsLoaded());
  EXPECT_EQ(ReadFileBytes(folder / "gone" / "設定"), " 250 \r\n 50 \r\n");
}

}  // namespace
}  // namespace tegami
