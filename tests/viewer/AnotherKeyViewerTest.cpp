// A letter written with another key is reported as such, with where the key
// in use lives and where a group's key is taken up; it is neither shown as an
// empty message nor erased. A letter that is merely empty still shows.

#include <filesystem>

#include "ViewerFixture.h"
#include "codec/CipherDecode.h"
#include "codec/CodecTestSupport.h"
#include "codec/KeyFile.h"
#include "platform/Controls.h"
#include "platform/PictureBox.h"
#include "system/NativePath.h"

namespace tegami::testing {
namespace {

class AnotherKeyViewerTest : public ViewerTest {
 protected:
  // A letter marked for erasing, with a password, written with `key`.
  QString WriteLetter(const MessageRecord& key, std::u16string text, const std::string& name) const {
    return WriteMessage(key, Message(std::move(text)).Mode(2).Erase().Password(u"pw"), name);
  }
};

TEST_F(AnotherKeyViewerTest, ALetterOfAnotherKeyIsReportedKeptAndNotShown) {
  UseZeroDelays();
  const std::string key_file = (program / u8"鍵").string();
  const struct Case {
    const char* name;
    MessageRecord letter_key;
    bool group_key_installed;
    std::u16string text;
    const char* key_in_use;  // what the message says of the key in use
  } cases[] = {
      {"a letter of the built-in key, a group's key installed", BuiltInKey(), true, u"秘密の手紙です。", ""},
      {"a group's letter, no key installed", MultiCharacterKey(), false, u"Secret letter.", "組み込みの鍵"},
      {"a group's Japanese letter, no key installed", MultiCharacterKey(), false, u"秘密", "組み込みの鍵"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(program / u8"鍵");
    if (c.group_key_installed) WriteFileBytes(program / u8"鍵", FormatKeyFile(MultiCharacterKey()));
    const QString path = WriteLetter(c.letter_key, c.text, "letter" + std::to_string(++n) + ".dtrs");
    const std::string before = ReadFileBytes(NativePath(path.toStdU16String()));
    const std::size_t seen = prompts.Messages().size();
    prompts.AnswerMessage();

    EXPECT_TRUE(Open(path).empty());

    ASSERT_EQ(prompts.Messages().size(), seen + 1);
    const QString message = prompts.Messages().back();
    const QStringList lines = message.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4) << message.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral(u"メッセージファイルを読めませんでした。"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral(u"「") + path + QStringLiteral(u"」は別の鍵で書かれたか、壊れています（")))
        << lines[1].toStdString();
    const QString in_use = c.group_key_installed
                               ? QStringLiteral(u"使用中の鍵: 「%1」").arg(QString::fromStdString(key_file))
                               : QStringLiteral(u"使用中の鍵: 組み込みの鍵（「%1」はありません）").arg(QString::fromStdString(key_file));
    EXPECT_EQ(lines[2], in_use);
    EXPECT_TRUE(lines[2].contains(QString::fromUtf8(c.key_in_use)));
    EXPECT_EQ(lines[3], QStringLiteral(u"グループの鍵は「オプション → 鍵…」で読み込めます。"));
    // Nothing of the letter: no password asked, no name, no text, and the
    // file marked for erasing stays for the right key.
    EXPECT_TRUE(prompts.Requests(PromptRequest::Input).empty());
    EXPECT_EQ(viewer.NameText->Caption(), QString());
    EXPECT_EQ(viewer.Caption(), QStringLiteral("OpenFile"));
    EXPECT_EQ(ReadFileBytes(NativePath(path.toStdU16String())), before);
    EXPECT_TRUE(viewer.UnloadForm());
  }
}

TEST_F(AnotherKeyViewerTest, ALetterThatIsMerelyEmptyShowsAsOne) {
  UseZeroDelays();
  const QString path = WriteMessage(Message(u"").From(u""));

  Open(path);

  EXPECT_TRUE(prompts.Messages().empty()) << prompts.Messages()[0].toStdString();
  EXPECT_EQ(viewer.Caption(), path);
  EXPECT_EQ(viewer.NameText->Caption(), QString());
  EXPECT_EQ(CountOther(viewer.PictureText->Image(), viewer.PictureText->rect(), Qt::white), 0);
  EXPECT_TRUE(viewer.UnloadForm());
}

TEST_F(AnotherKeyViewerTest, TheLetterReadsOnceTheGroupsKeyIsInstalled) {
  UseZeroDelays();
  const QString path = WriteLetter(MultiCharacterKey(), u"グループの手紙", "group.dtrs");
  WriteFileBytes(program / u8"鍵", FormatKeyFile(MultiCharacterKey()));
  prompts.AnswerInput(QStringLiteral("pw"));

  Open(path);

  EXPECT_TRUE(prompts.Messages().empty()) << prompts.Messages()[0].toStdString();
  EXPECT_EQ(viewer.Caption(), path);
  EXPECT_EQ(viewer.NameText->Caption(), QStringLiteral(u"差出人"));
  EXPECT_TRUE(viewer.Record().DecodedText == u"グループの手紙");
  EXPECT_FALSE(std::filesystem::exists(NativePath(path.toStdU16String()))) << "erased once read";
  EXPECT_TRUE(viewer.UnloadForm());
}

}  // namespace
}  // namespace tegami::testing
