// A message file opened without the open dialog: given by the command line
// (FormMain::OpenMessageFile) or dropped on the main window, with synthesised
// drag-and-drop events as a file manager would send them.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <type_traits>

#include "ViewerFixture.h"
#include "support/SystemSupport.h"
#include "system/NativePath.h"

namespace tegami::testing {
namespace {

bool Exists(const QString& path) { return std::filesystem::exists(NativePath(path.toStdU16String())); }

std::unique_ptr<QMimeData> Files(const QStringList& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data->setUrls(urls);
  return data;
}

class OpenGivenFileTest : public ViewerTest {
 protected:
  OpenGivenFileTest() {
    main.SetMessageOpener([this](const std::filesystem::path& path) { viewer.ShowFile(path); });
    UseZeroDelays();
  }

  // Drags `data` over `target` (a control of the main window or the window
  // itself) and drops it there; returns whether the drag was accepted. The
  // drop's load runs at the next event processing.
  bool DragAndDrop(QWidget* target, const QMimeData& data) {
    const QPoint middle = target->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(middle, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(middle, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction) << "the file is not moved anywhere";
    return drop.isAccepted();
  }
};

// Every step after the dialog runs as after "開く": the erase, the
// password, the playback. A relative path is taken from the working folder.
TEST_F(OpenGivenFileTest, CommandLineFileTakesThePlaceOfTheDialogAnswer) {
  const QString path = WriteMessage(Message(u"ab\r\nc").Mode(1).Erase().Password(u"pw").From(u"花子"), "手紙.dtrs");
  const QString earlier = QDir::currentPath();
  QDir::setCurrent(QString::fromStdU16String(PathText(files.path())));
  bool erased_before_the_prompt = false;
  prompts.AnswerInput([&] {
    erased_before_the_prompt = !Exists(path);
    return QStringLiteral("pw");
  });
  WaitObserver observer(viewer, clock, 0);

  main.OpenMessageFile(QStringLiteral(u"手紙.dtrs"));
  QDir::setCurrent(earlier);

  EXPECT_TRUE(prompts.Requests(PromptRequest::File).empty()) << "no open dialog";
  EXPECT_TRUE(erased_before_the_prompt);
  ASSERT_EQ(prompts.Requests(PromptRequest::Input).size(), 1u);
  EXPECT_EQ(prompts.Requests(PromptRequest::Input)[0].owner, &viewer);
  EXPECT_EQ(viewer.Caption(), QDir::toNativeSeparators(path));
  EXPECT_EQ(viewer.NameText->Caption(), QStringLiteral(u"花子"));
  EXPECT_EQ(observer.counters, (std::vector<std::int32_t>{1, 2, 4, 5}));
  EXPECT_TRUE(viewer.UnloadForm());
}

// A missing file gets the message a file that vanished after the dialog
// gets; the next "開く" asks the dialog again.
TEST_F(OpenGivenFileTest, MissingFileIsReportedAndNotKeptForTheNextLoad) {
  const QString missing = QString::fromStdU16String(PathText(files / "none.dtrs"));
  prompts.AnswerMessage();

  main.OpenMessageFile(missing);

  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_TRUE(prompts.Messages()[0].startsWith(QStringLiteral(u"メッセージファイルを読めませんでした。")))
      << prompts.Messages()[0].toStdString();
  EXPECT_TRUE(prompts.Messages()[0].contains(missing));
  EXPECT_EQ(prompts.Requests(PromptRequest::Message)[0].owner, &viewer);
  EXPECT_TRUE(viewer.isVisible());
  EXPECT_TRUE(viewer.UnloadForm());

  prompts.AnswerFile(QString());
  main.Open->trigger();
  EXPECT_EQ(prompts.Requests(PromptRequest::File).size(), 1u);
  EXPECT_TRUE(viewer.UnloadForm());
}

TEST_F(OpenGivenFileTest, ADroppedMessageFileOpensAsAfterOpen) {
  for (QWidget* target : {static_cast<QWidget*>(&main), static_cast<QWidget*>(main.Text->viewport()),
                          static_cast<QWidget*>(main.NameBox)}) {
    SCOPED_TRACE(target->metaObject()->className());
    const QString path = WriteMessage(Message(u"abc").Mode(1).Erase());
    ASSERT_TRUE(DragAndDrop(target, *Files({path})));
    EXPECT_FALSE(viewer.IsLoaded()) << "the load waits until the drop has ended";
    WaitObserver observer(viewer, clock, 0);

    QApplication::processEvents();

    EXPECT_EQ(observer.counters, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(viewer.Caption(), QDir::toNativeSeparators(path));
    EXPECT_FALSE(Exists(path));
    EXPECT_TRUE(prompts.Requests(PromptRequest::File).empty());
    EXPECT_EQ(main.Text->Text(), QString()) << "the file's name is not typed into a box";
    EXPECT_EQ(main.NameBox->Text(), QString());
    EXPECT_TRUE(viewer.UnloadForm());
  }
}

// The file given is the one the system names, however its name reads: a name
// that is no valid UTF-8 beside its twin whose text is the same (the invalid
// byte shown as U+FFFD), given on the command line and dropped. Only the file
// given is read and erased.
TEST_F(OpenGivenFileTest, ANameThatIsNoValidTextOpensAndErasesAsItself) {
  if (!std::is_same_v<std::filesystem::path::value_type, char>) GTEST_SKIP() << "this system names files in UTF-16";
  const std::filesystem::path given = files / std::string("\xff.dtrs");
  const std::filesystem::path twin = files / std::string("\xef\xbf\xbd.dtrs");
  for (const bool dropped : {false, true}) {
    SCOPED_TRACE(dropped ? "dropped" : "command line");
    std::filesystem::rename(NativePath(WriteMessage(Message(u"本物").Erase(), "a.dtrs").toStdU16String()), given);
    std::filesystem::rename(NativePath(WriteMessage(Message(u"双子").Erase(), "b.dtrs").toStdU16String()), twin);
    if (dropped) {
      auto data = std::make_unique<QMimeData>();
      data->setUrls({QUrl::fromEncoded("file://" + QByteArray::fromStdString(given.string()).toPercentEncoding("/"))});
      ASSERT_TRUE(DragAndDrop(&main, *data));
      QApplication::processEvents();
    } else {
      main.OpenMessageFile(given);
    }

    EXPECT_EQ(viewer.Record().DecodedText, u"本物");
    EXPECT_FALSE(std::filesystem::exists(given));
    EXPECT_TRUE(std::filesystem::exists(twin)) << "the twin was erased";
    EXPECT_TRUE(viewer.Caption().endsWith(QStringLiteral(u"\ufffd.dtrs"))) << viewer.Caption().toStdString();
    EXPECT_TRUE(viewer.UnloadForm());
    std::filesystem::remove(twin);
  }
}

// "link/../m.dtrs", where link leads to real/sub, is real/m.dtrs to the
// system: that file is read and erased, not ./m.dtrs, which a path cleaned as
// text would name; given whole and relative to the working folder.
TEST_F(OpenGivenFileTest, DotDotAfterALinkIsResolvedByTheSystem) {
  if (!CanMakeSymbolicLinks()) GTEST_SKIP() << kNoSymbolicLinks;
  std::filesystem::create_directories(files / "real" / "sub");
  std::filesystem::create_directory_symlink(std::filesystem::path("real") / "sub", files / "link");
  const std::filesystem::path relative = std::filesystem::path("link") / ".." / "m.dtrs";
  for (const bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "whole path" : "relative path");
    std::filesystem::rename(NativePath(WriteMessage(Message(u"本物").Erase(), "a.dtrs").toStdU16String()),
                            files / "real" / "m.dtrs");
    const QString beside = WriteMessage(Message(u"別物").Erase(), "m.dtrs");
    if (whole) {
      main.OpenMessageFile(files.path() / relative);
    } else {
      const WorkingFolder in_files(files.path());
      main.OpenMessageFile(relative);
    }

    EXPECT_EQ(viewer.Record().DecodedText, u"本物");
    EXPECT_FALSE(std::filesystem::exists(files / "real" / "m.dtrs"));
    EXPECT_TRUE(Exists(beside)) << "the file a cleaned path names was erased";
    EXPECT_EQ(viewer.Caption(), QString::fromStdU16String(PathText(files.path() / relative)));
    EXPECT_TRUE(viewer.UnloadForm());
    std::filesystem::remove(files / "m.dtrs");
  }
}

TEST_F(OpenGivenFileTest, ADropDuringPlaybackOnlyRaisesTheViewer) {
  const QString playing = WriteMessage(Message(u"abcd").Mode(1), "playing.dtrs");
  const QString dropped = WriteMessage(Message(u"x").Mode(1).Erase(), "dropped.dtrs");
  const auto data = Files({dropped});
  bool accepted = false;

  const auto counters = Open(playing, [&](int tick) {
    if (tick == 2) accepted = DragAndDrop(&main, *data);
  });

  EXPECT_TRUE(accepted);
  EXPECT_EQ(counters, (std::vector<std::int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(viewer.Caption(), QDir::toNativeSeparators(playing));
  EXPECT_TRUE(Exists(dropped)) << "the dropped file was not opened";
  EXPECT_TRUE(viewer.isVisible());
  EXPECT_TRUE(viewer.UnloadForm());
  QApplication::processEvents();
  EXPECT_FALSE(viewer.IsLoaded()) << "nor is it opened later";
}

TEST_F(OpenGivenFileTest, AnythingElseIsRefused) {
  const QString message = WriteMessage(Message(u"a"));
  const QString other = WriteMessage(Message(u"b"), "other.dtrs");
  WriteFileBytes(files / "note.txt", "text");
  std::filesystem::create_directory(files / "folder.dtrs");
  auto text = std::make_unique<QMimeData>();
  text->setText(QStringLiteral("plain text"));
  auto remote = std::make_unique<QMimeData>();
  remote->setUrls({QUrl(QStringLiteral("https://example.org/letter.dtrs"))});
  struct Case {
    const char* name;
    std::unique_ptr<QMimeData> data;
  };
  Case cases[] = {
      {"two message files", Files({message, other})},
      {"another kind of file", Files({QString::fromStdU16String(PathText(files / "note.txt"))})},
      {"a folder", Files({QString::fromStdU16String(PathText(files / "folder.dtrs"))})},
      {"a file elsewhere", std::move(remote)},
      {"no files", std::move(text)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(DragAndDrop(&main, *c.data));
    QApplication::processEvents();
    EXPECT_FALSE(viewer.IsLoaded());
  }
  // A file name dragged over a box is the window's to refuse, not text.
  EXPECT_FALSE(DragAndDrop(main.Text->viewport(), *cases[1].data));
  EXPECT_EQ(main.Text->Text(), QString());
  // A text without file names drops into the box as ever, a web link too.
  EXPECT_TRUE(DragAndDrop(main.Text->viewport(), *cases[4].data));
  EXPECT_EQ(main.Text->Text(), QStringLiteral("plain text"));
  auto link = std::make_unique<QMimeData>();
  link->setUrls({QUrl(QStringLiteral("https://example.org/"))});
  link->setText(QStringLiteral(" https://example.org/"));
  EXPECT_TRUE(DragAndDrop(main.Text->viewport(), *link));
  EXPECT_TRUE(main.Text->Text().endsWith(QStringLiteral(" https://example.org/"))) << main.Text->Text().toStdString();
  EXPECT_FALSE(viewer.IsLoaded());
}

}  // namespace
}  // namespace tegami::testing
