// What a view does to the message file: only a message marked for erasing
// takes its file with it, and it does so before the password is asked, so
// a wrong answer, or a program ended at the prompt, leaves nothing to try
// again with.
#include <filesystem>
#include <optional>
#include <vector>

#include "ViewerFixture.h"
#include "system/NativePath.h"

namespace tegami::testing {
namespace {

TEST_F(ViewerTest, OnlyAMessageMarkedForErasingLosesItsFileAndBeforeThePrompt) {
  UseZeroDelays();
  const struct Case {
    const char* what;
    std::int32_t delete_mode;
    std::u16string password;
    QString answer;
    bool kept;
  } cases[] = {
      {"kept, no password", 2, u"", QString(), true},
      {"kept, right password", 2, u"pw", QStringLiteral("pw"), true},
      {"kept, wrong password", 2, u"pw", QStringLiteral("PW"), true},
      {"delete mode 0", 0, u"pw", QStringLiteral("pw"), true},
      {"delete mode 3", 3, u"", QString(), true},
      {"erased, right password", 1, u"pw", QStringLiteral("pw"), false},
      {"erased, wrong password", 1, u"pw", QString(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Message message(u"手紙の本文");
    message.Mode(1).Password(c.password);
    message.delete_mode = c.delete_mode;
    const QString path = WriteMessage(message);
    const std::filesystem::path native = NativePath(path.toStdU16String());
    const std::string bytes = ReadFileBytes(native);
    std::optional<bool> there_at_prompt;
    if (!c.password.empty()) {
      prompts.AnswerInput([&] {
        there_at_prompt = std::filesystem::exists(native);
        return c.answer;
      });
      if (c.answer != QString::fromStdU16String(c.password)) prompts.AnswerMessage();
    }

    Open(path);

    if (c.password.empty()) {
      EXPECT_FALSE(there_at_prompt.has_value());
    } else {
      EXPECT_EQ(there_at_prompt, c.kept);
    }
    EXPECT_EQ(std::filesystem::exists(native), c.kept);
    if (c.kept) {
      EXPECT_EQ(ReadFileBytes(native), bytes) << "the view changed the file";
    }
    EXPECT_EQ(viewer.Caption(), path);
    EXPECT_TRUE(viewer.UnloadForm());
  }
}

// A message file with a second name (a hard link): the name opened goes, the
// user is told that the message can still be read under the other one, and
// the message plays as ever.
TEST_F(ViewerTest, ErasingOneNameOfAFileWithAnotherSaysThatTheMessageCanStillBeRead) {
  UseZeroDelays();
  const QString path = WriteMessage(Message(u"手紙の本文").Erase());
  const std::filesystem::path native = NativePath(path.toStdU16String());
  const std::filesystem::path other = native.parent_path() / "copy.dtrs";
  std::filesystem::create_hard_link(native, other);
  std::optional<bool> erased_when_told;
  prompts.AnswerMessage([&] { erased_when_told = !std::filesystem::exists(native); });

  Open(path);

  EXPECT_FALSE(std::filesystem::exists(native));
  EXPECT_TRUE(std::filesystem::exists(other));
  EXPECT_EQ(erased_when_told, true);
  const std::vector<QString> messages = prompts.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages.front().contains(QStringLiteral(u"別の名前"))) << messages.front().toStdString();
  EXPECT_EQ(viewer.Record().DecodedText, u"手紙の本文");
  EXPECT_EQ(viewer.Caption(), path);
  EXPECT_TRUE(viewer.UnloadForm());
}

}  // namespace
}  // namespace tegami::testing
