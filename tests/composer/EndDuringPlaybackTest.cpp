// The end of the program from the main window while the real viewer plays a
// message back that the composer saved: the roll stops where it is, the
// viewer's close guard is not asked, and an open SaveOption is discarded.
#include <QTimer>

#include "ComposerFixture.h"
#include "platform/ProgramEnd.h"
#include "support/FakeClock.h"
#include "viewer/OpenFile.h"

namespace tegami::testing {
namespace {

struct EndCase {
  const char* name;
  void (*end)(FormMain&);
};

class EndDuringPlaybackTest : public ComposerTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndDuringPlaybackTest, StopsTheStaffRollAtOnce) {
  Type(main.NameBox, QStringLiteral(u"差出人"));
  Type(main.Text, QStringLiteral(u"一行目\n二行目\n三行目"));
  ChooseSaveas();
  ClickControl("Hyoujitext2");
  const QString path = PathFor("roll.dtrs");
  SaveAs(path);
  ASSERT_EQ(ReadBack(path).DisplayMode, 2);
  ChooseSaveas();
  ASSERT_TRUE(dialog.isVisible());

  // The clock stands still, so the roll stays in its first wait until the
  // program ends.
  FakeClock clock;
  OpenFile viewer(main);
  main.SetViewer(&viewer);
  prompts.AnswerFile(path);
  bool ended_during_roll = false;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (!viewer.IsPlaying() || !viewer.ScrollEnd().has_value()) return;
    watcher.stop();
    ended_during_roll = true;
    GetParam().end(main);
  });
  watcher.start(0);

  main.Open->trigger();

  EXPECT_TRUE(ended_during_roll);
  EXPECT_TRUE(IsProgramEnding());
  EXPECT_FALSE(viewer.isVisible());
  EXPECT_FALSE(main.isVisible());
  EXPECT_FALSE(dialog.isVisible());
  ASSERT_TRUE(viewer.ScrollEnd().has_value());
  EXPECT_GT(viewer.StepCounter(), *viewer.ScrollEnd());
}

INSTANTIATE_TEST_SUITE_P(Ends, EndDuringPlaybackTest,
                         ::testing::Values(EndCase{"CloseItem", [](FormMain& main) { main.Close->trigger(); }},
                                           EndCase{"CloseButton", [](FormMain& main) { main.close(); }}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tegami::testing
