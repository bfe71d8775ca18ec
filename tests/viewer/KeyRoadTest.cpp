// The road of a letter under a group key, only through the windows: a key made
// in the key window, a letter saved with it, a copy of the program without the
// key and a copy that took up the key file.
#include <QTest>
#include <memory>

#include "ViewerFixture.h"
#include "codec/KeyFile.h"
#include "composer/SaveOption.h"
#include "settings/KeyDialog.h"
#include "system/NativePath.h"
#include "system/ProgramDirectory.h"

namespace tegami::testing {
namespace {

constexpr const char16_t* kLetter = u"鍵のある手紙です。\r\n二行目";

class KeyRoadTest : public ViewerTest {
 protected:
  KeyRoadTest() {
    main.SetKeyDialog([this]() -> Form* {
      if (!key_dialog) key_dialog = std::make_unique<KeyDialog>(main);
      return key_dialog.get();
    });
    UseZeroDelays();
  }
  ~KeyRoadTest() override {
    if (viewer.IsLoaded()) viewer.UnloadForm();
  }

  // Shows the key window from the menu, clicks `button` there, and closes it.
  void InKeyWindow(CommandButton* KeyDialog::*button) {
    main.Option2->trigger();
    ASSERT_TRUE(key_dialog && key_dialog->isVisible());
    QTest::mouseClick(key_dialog.get()->*button, Qt::LeftButton);
    QTest::keyClick(key_dialog.get(), Qt::Key_Escape);
    ASSERT_FALSE(key_dialog->IsLoaded());
  }

  // A fresh program folder, as another copy of the program has.
  void UseAnotherCopy(const TempDirectory& folder) {
    SetProgramDirectoryForTesting(folder.path());
    WriteFileBytes(folder / u8"設定", " 0 \r\n 0 \r\n");
  }

  // Saves kLetter from 花子 through the main window and the save options.
  QString SaveALetter() {
    main.NameBox->SetText(QStringLiteral(u"花子"));
    main.Text->SetText(QString::fromStdU16String(kLetter));
    main.Saveas->trigger();
    const QString path = Shown(files / "letter.dtrs");
    prompts.AnswerFile(path);
    QTest::mouseClick(main.saveOption().OK, Qt::LeftButton);
    return path;
  }

  std::unique_ptr<KeyDialog> key_dialog;
};

TEST_F(KeyRoadTest, AKeyMadeInTheWindowIsNeededToReadTheLetterAndEnoughForACopyThatTookItUp) {
  const std::filesystem::path copy = files / u8"グループの鍵";
  prompts.AnswerFile(copy);
  prompts.AnswerMessage();
  InKeyWindow(&KeyDialog::NewKey);
  MessageRecord key;
  LoadKeyFile(copy, key);

  const QString letter = SaveALetter();
  ASSERT_TRUE(std::filesystem::exists(NativePath(letter.toStdU16String())));

  // The built-in key does not read it.
  MessageRecord stranger;
  LoadCodeTable(stranger);
  stranger.OpenPath = letter.toStdU16String();
  try {
    DecodeMessageFile(stranger);
    EXPECT_NE(stranger.DecodedText, kLetter);
  } catch (const std::exception&) {
  }

  // A copy that took up the key file reads it.
  TempDirectory other;
  UseAnotherCopy(other);
  prompts.AnswerFile(copy);
  prompts.AnswerConfirm(true);
  prompts.AnswerMessage();
  InKeyWindow(&KeyDialog::LoadKey);
  EXPECT_TRUE(prompts.Requests(PromptRequest::Confirm).back().text.contains(QString::fromStdString(KeyFingerprint(key))));
  Open(letter);
  EXPECT_EQ(viewer.Record().DecodedText, kLetter);
  EXPECT_EQ(viewer.Record().SenderName, u"花子");
  EXPECT_EQ(viewer.NameText->Caption(), QStringLiteral(u"花子"));
  SetProgramDirectoryForTesting(program.path());
}

TEST_F(KeyRoadTest, ACopyWithoutTheKeySaysTheLetterIsOfAnotherKey) {
  prompts.AnswerFile(files / "key");
  prompts.AnswerMessage();
  InKeyWindow(&KeyDialog::NewKey);
  const QString letter = SaveALetter();

  TempDirectory other;
  UseAnotherCopy(other);
  prompts.AnswerMessage();
  Open(letter);
  const std::vector<QString> messages = prompts.Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_TRUE(messages.back().contains(QStringLiteral(u"別の鍵で書かれたか、壊れています"))) << messages.back().toStdString();
  EXPECT_TRUE(messages.back().contains(QStringLiteral(u"オプション → 鍵…"))) << messages.back().toStdString();
  EXPECT_TRUE(viewer.Record().DecodedText.empty()) << "nothing of the letter is shown";
  SetProgramDirectoryForTesting(program.path());
}

}  // namespace
}  // namespace tegami::testing
