/*
 * Fills a FileDialogRecord with InitFileDialog, shows it through ShowOpenDialog or ShowSaveDialog,
 * and compares both ends: the record's fields afterwards and the request that reached the prompts.
 * No real dialog opens, because ScriptedPrompts hands back queued answers and keeps the requests,
 * so an answer has to be queued before the show that consumes it. The file buffers are padded with
 * NULs, which is why a path in them is compared through TrimAtNull.
 */
#include "platform/Daiarog.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <string>

#include "support/ScriptedPrompts.h"

namespace tegami {
namespace {

using namespace std::string_literals;
using testing::PromptRequest;
using testing::ScriptedPrompts;

// Makes NULs readable in failure messages, where they would otherwise be invisible or cut the line
// short: a, NUL, b prints as a\0b.
std::string Visible(const std::u16string& text) {
  QString shown = QString::fromStdU16String(text);
  shown.replace(QChar(u'\0'), QStringLiteral("\\0"));
  return shown.toStdString();
}

TEST(DaiarogTest, InitFileDialogConvertsTheFilterAndClearsTheRecord) {
  struct Case {
    std::u16string filter;
    std::u16string stored;
  };
  // A bar becomes one NUL, and two more NULs close the list, so a text without bars gains just
  // those two and an empty filter is stored as two NULs. The s suffix keeps the NULs in the
  // expected text; a plain literal would end at its first one when turned into a string.
  const Case cases[] = {
      {u"Dtrsファイル|*.dtrs", u"Dtrsファイル\0*.dtrs\0\0"s},
      {u"no bar", u"no bar\0\0"s},
      {u"a||b", u"a\0\0b\0\0"s},
      {u"", u"\0\0"s},
      {u"A|*.a|B|*.b;*.c", u"A\0*.a\0B\0*.b;*.c\0\0"s},
  };
  for (const Case& c : cases) {
    FileDialogRecord record;
    // Starts from a value other than zero, so that the zero expected below proves the record was
    // cleared and not merely left at its defaults.
    record.Flags = 7;
    record.lpstrTitle = u"old";
    InitFileDialog(record, c.filter, u"/tmp");
    EXPECT_EQ(record.lpstrFilter, c.stored) << Visible(record.lpstrFilter);
    EXPECT_EQ(record.lStructSize, 76u);
    EXPECT_EQ(record.Flags, 0u);
    EXPECT_EQ(record.nFilterIndex, 0u);
    EXPECT_EQ(record.nMaxCustFilter, 0u);
    EXPECT_TRUE(record.lpstrCustomFilter.empty());
    EXPECT_TRUE(record.lpstrDefExt.empty());
    EXPECT_EQ(record.lpstrInitialDir, u"/tmp");
    EXPECT_EQ(record.lpstrFile, std::u16string(512, u'\0'));
    EXPECT_EQ(record.nMaxFile, 512u);
    EXPECT_EQ(record.lpstrFileTitle, std::u16string(512, u'\0'));
    EXPECT_EQ(record.nMaxFileTitle, 512u);
  }
}

TEST(DaiarogTest, TrimAtNull) {
  struct Case {
    std::u16string text;
    std::u16string trimmed;
  };
  // The cut is at the first NUL wherever it stands: x NUL y gives x, and a leading NUL gives empty
  // text although abc follows it.
  const Case cases[] = {
      {u"plain", u"plain"}, {u"", u""}, {u"\0abc"s, u""}, {u"/a/b\0\0\0"s, u"/a/b"}, {u"x\0y\0"s, u"x"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimAtNull(c.text), c.trimmed) << Visible(c.text);
}

TEST(DaiarogTest, FilterPairsReachTheDialogUpToTheFirstEmptyItem) {
  struct Case {
    std::u16string filter;
    std::vector<std::pair<QString, QString>> pairs;
  };
  // Items are taken two at a time. In the third case the doubled bar leaves an empty item after
  // *.a, so B and its pattern are not reached; in the last case a label without a pattern makes no
  // pair.
  const Case cases[] = {
      {u"Dtrsファイル|*.dtrs", {{QStringLiteral(u"Dtrsファイル"), QStringLiteral("*.dtrs")}}},
      {u"A|*.a|B|*.b", {{QStringLiteral("A"), QStringLiteral("*.a")}, {QStringLiteral("B"), QStringLiteral("*.b")}}},
      {u"A|*.a||B|*.b", {{QStringLiteral("A"), QStringLiteral("*.a")}}},
      {u"no bar", {}},
  };
  for (const Case& c : cases) {
    ScriptedPrompts prompts;
    // The null answer stands for a cancel; only the recorded request matters here.
    prompts.AnswerFile(QString());
    FileDialogRecord record;
    InitFileDialog(record, c.filter, u"");
    ShowOpenDialog(nullptr, record, u"ファイルを開く");
    ASSERT_EQ(prompts.Requests().size(), 1u);
    EXPECT_EQ(prompts.Requests()[0].file.filters, c.pairs) << Visible(c.filter);
  }
}

TEST(DaiarogTest, OpenAndSaveAskWithTheirFlagsAndReturnThePathIntact) {
  // The offsets expected below count UTF-16 units in this path: the name starts at 15, after
  // "/home/" (6), "利用者/" (4) and "手紙 ①/" (5), and its five characters and the dot put the
  // extension at 21.
  const QString chosen = QStringLiteral(u"/home/利用者/手紙 ①/メッセージ.dtrs");
  struct Case {
    bool save;
    std::uint32_t flags;
    FileDialogRequest::Kind kind;
    bool file_must_exist, path_must_exist, overwrite_prompt;
  };
  // The open case expects the single bit 0x1000 in the record, yet both existence checks in the
  // request.
  for (const Case& c : {Case{false, 0x1000, FileDialogRequest::Open, true, true, false},
                        Case{true, 0x0802, FileDialogRequest::Save, false, true, true}}) {
    QWidget owner;
    ScriptedPrompts prompts;
    prompts.AnswerFile(chosen);
    FileDialogRecord record;
    InitFileDialog(record, u"Dtrsファイル|*.dtrs", u"");
    const std::u16string title = c.save ? u"名前を付けて保存する" : u"ファイルを開く";
    const std::u16string path =
        c.save ? ShowSaveDialog(&owner, record, title) : ShowOpenDialog(&owner, record, title);

    EXPECT_EQ(path, chosen.toStdU16String());
    EXPECT_EQ(TrimAtNull(record.lpstrFile), path);
    EXPECT_EQ(record.lpstrFile.size(), 512u) << "the buffer keeps its trailing NULs";
    EXPECT_EQ(TrimAtNull(record.lpstrFileTitle), u"メッセージ.dtrs");
    EXPECT_EQ(record.nFileOffset, 15u);
    EXPECT_EQ(record.nFileExtension, 21u);
    EXPECT_EQ(record.Flags, c.flags);
    EXPECT_EQ(record.hwndOwner, &owner);
    EXPECT_EQ(record.lpstrTitle, title);

    ASSERT_EQ(prompts.Requests().size(), 1u);
    const FileDialogRequest& request = prompts.Requests()[0].file;
    EXPECT_EQ(request.kind, c.kind);
    EXPECT_EQ(request.owner, &owner);
    EXPECT_EQ(request.title.toStdU16String(), title);
    EXPECT_TRUE(request.initial_directory.isEmpty());
    EXPECT_EQ(request.file_must_exist, c.file_must_exist);
    EXPECT_EQ(request.path_must_exist, c.path_must_exist);
    EXPECT_EQ(request.overwrite_prompt, c.overwrite_prompt);
  }
}

TEST(DaiarogTest, CancelGivesEmptyTextAndTheNextShowBehavesAsTheFirst) {
  ScriptedPrompts prompts;
  prompts.AnswerFile(QString());
  prompts.AnswerFile(QStringLiteral("/tmp/a.dtrs"));
  FileDialogRecord record;
  // Initialised once only: the second show has to work from the record that the cancelled one left
  // behind, so a cancel must spoil neither its buffer nor its filter.
  InitFileDialog(record, u"Dtrsファイル|*.dtrs", u"");
  EXPECT_EQ(ShowSaveDialog(nullptr, record, u"名前を付けて保存する"), u"");
  EXPECT_EQ(record.lpstrFile, std::u16string(512, u'\0'));
  EXPECT_EQ(ShowSaveDialog(nullptr, record, u"名前を付けて保存する"), u"/tmp/a.dtrs");
  const auto requests = prompts.Requests(PromptRequest::File);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].file.filters, requests[1].file.filters);
  EXPECT_EQ(requests[0].title, requests[1].title);
}

// The Windows dialog refuses a path that does not fit its 512-unit buffer,
// which the caller would take for a cancel; here the buffer grows instead.
TEST(DaiarogTest, PathLongerThanTheBufferIsNotLost) {
  // 511 units and the closing NUL just fill the 512-unit buffer; 512 units need 513, and 700 need
  // 701.
  for (const int length : {511, 512, 700}) {
    const QString long_path = QStringLiteral("/") + QString(length - 1, QChar(u'長'));
    ScriptedPrompts prompts;
    prompts.AnswerFile(long_path);
    FileDialogRecord record;
    InitFileDialog(record, u"Dtrsファイル|*.dtrs", u"");
    EXPECT_EQ(ShowOpenDialog(nullptr, record, u"ファイルを開く"), long_path.toStdU16String()) << length;
    EXPECT_EQ(TrimAtNull(record.lpstrFile), long_path.toStdU16String());
    EXPECT_GE(record.nMaxFile, static_cast<std::uint32_t>(length + 1));
    // The recorded size has to follow the buffer when it grows, or the two would disagree.
    EXPECT_EQ(record.lpstrFile.size(), record.nMaxFile);
  }
}

}  // namespace
}  // namespace tegami
