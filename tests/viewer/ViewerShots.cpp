// Takes the screenshots of the viewer for the README: a typewriter display
// half-way, a staff roll half-way, a plain display of a long message that
// wraps, and the preview that 設定's 「試す」 plays. Runs on a real display
// (scripts/screenshots.sh starts one under Xvfb) and writes
// viewer-typewriter.png, viewer-staffroll.png, viewer-plain.png and
// viewer-preview.png into the folder given as its argument.
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <functional>

#include "codec/CipherDecode.h"
#include "composer/FormMain.h"
#include "composer/ProgramIcon.h"
#include "composer/SaveOption.h"
#include "platform/Application.h"
#include "system/NativePath.h"
#include "system/ProgramDirectory.h"
#include "platform/Prompts.h"
#include "support/Screenshot.h"
#include "viewer/OpenFile.h"

namespace {

QString WriteMessage(const QDir& folder, const QString& name, const QString& text, std::int32_t mode) {
  tegami::MessageRecord record;
  tegami::LoadCodeTable(record);
  record.SavePath = folder.filePath(name).toStdU16String();
  record.SourceText = text.toStdU16String();
  record.SenderName = u"山田 花子";
  record.DisplayMode = mode;
  record.DeleteMode = 2;
  tegami::EncodeMessageFile(record);
  return QString::fromStdU16String(record.SavePath);
}

// Runs `start`, which plays a message in the viewer, and shoots the viewer
// once `ready` holds during the playback, or after it when `ready` is empty.
bool Shoot(tegami::OpenFile& viewer, const std::function<void()>& start, const std::function<bool()>& ready,
           const QString& shot) {
  bool done = false;
  bool shot_ok = false;
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (done || !ready || !viewer.IsPlaying() || !ready()) return;
    done = true;
    shot_ok = tegami::testing::ShootWindow(viewer, shot);
  });
  watch.start();
  start();
  watch.stop();
  if (!ready) shot_ok = tegami::testing::ShootWindow(viewer, shot);
  viewer.UnloadForm();
  return shot_ok;
}

// Plays the message file at `path` as "開く" does, and shoots it as Shoot does.
bool Play(tegami::OpenFile& viewer, tegami::testing::ShotPrompts& prompts, const QString& path,
          const std::function<bool()>& ready, const QString& shot) {
  prompts.file_path = path;
  return Shoot(viewer, [&viewer] { viewer.ShowForm(); }, ready, shot);
}

const QString kLetter = QStringLiteral(
    u"お元気ですか。\r\n"
    u"先日はありがとうございました。いただいたお茶はとてもおいしく、家族みんなでいただきました。"
    u"祖母は香りがよいと言って、毎朝一杯ずつ大事に飲んでいます。\r\n"
    u"こちらはようやく桜が咲き始めました。川沿いの並木道は週末になると人でいっぱいですが、"
    u"朝早く行くと静かで、花びらが水面に落ちるのを眺めていられます。\r\n"
    u"来月そちらへ行くので、また会えるのを楽しみにしています。駅に着く時間が決まったら、"
    u"もう一度連絡します。お土産は何がよいか、考えておいてください。\r\n\r\n"
    u"A line in English wraps at word boundaries, just as it did in the box where it was written.\r\n\r\n"
    u"それでは、お体に気をつけて。\r\n"
    u"花子より");

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  tegami::PrepareApplication(application);
  QApplication::setWindowIcon(tegami::ProgramIcon());
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const QDir output(QString::fromLocal8Bit(argv[1]));
  QTemporaryDir scratch;
  const QDir folder(scratch.path());
  tegami::SetProgramDirectoryForTesting(tegami::NativePath(scratch.path().toStdU16String()));
  std::ofstream(tegami::NativePath(folder.filePath(QStringLiteral(u"設定")).toStdU16String()), std::ios::binary)
      << " 5 \r\n 5 \r\n";
  tegami::testing::ShotPrompts prompts;
  tegami::SetPrompts(&prompts);

  tegami::FormMain main;
  main.MoveTwips(1500, 1500);
  main.ShowForm();
  tegami::OpenFile viewer(main);

  const QString typed = WriteMessage(folder, QStringLiteral("typewriter.dtrs"), kLetter, 1);
  const auto two_thirds = static_cast<std::int32_t>(kLetter.size() * 2 / 3);
  if (!Play(viewer, prompts, typed, [&] { return viewer.StepCounter() >= two_thirds; },
            output.filePath(QStringLiteral("viewer-typewriter.png")))) {
    return 1;
  }

  const QString credits = WriteMessage(
      folder, QStringLiteral("staffroll.dtrs"),
      QStringLiteral(u"スタッフ\r\n\r\n脚本　山田 花子\r\n音楽　鈴木 一郎\r\n撮影　佐藤 次郎\r\n\r\n"
                     u"協力　Tegami の仲間たち\r\n\r\nご覧いただきありがとうございました"),
      2);
  if (!Play(viewer, prompts, credits, [&] { return viewer.StepCounter() <= 20; },
            output.filePath(QStringLiteral("viewer-staffroll.png")))) {
    return 1;
  }

  QString long_letter = kLetter;
  for (int i = 2; i <= 3; ++i) long_letter += QStringLiteral("\r\n\r\n") + kLetter;
  const QString plain = WriteMessage(folder, QStringLiteral("plain.dtrs"), long_letter, 3);
  if (!Play(viewer, prompts, plain, {}, output.filePath(QStringLiteral("viewer-plain.png")))) return 1;

  // 「試す」 in 設定, with the typewriter display chosen, before anything is
  // saved.
  main.SetMessagePreviewer([&viewer](const tegami::MessageRecord& message, QWidget* return_focus) {
    viewer.Preview(message, return_focus);
  });
  main.NameBox->SetText(QStringLiteral(u"山田 花子"));
  main.Text->SetText(kLetter);
  main.Saveas->trigger();
  tegami::SaveOption& dialog = main.saveOption();
  QTest::mouseClick(dialog.Hyouji1, Qt::LeftButton);
  const auto half = static_cast<std::int32_t>(kLetter.size() / 2);
  if (!Shoot(viewer, [&dialog] { QTest::mouseClick(dialog.Try, Qt::LeftButton); },
             [&] { return viewer.StepCounter() >= half; }, output.filePath(QStringLiteral("viewer-preview.png")))) {
    return 1;
  }
  dialog.UnloadForm();

  tegami::SetPrompts(nullptr);
  return 0;
}
