// The form lifecycle and the program's end, as the windows rely on them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QMenuBar>
#include <QTimer>
#include <functional>

#include "platform/Form.h"
#include "platform/ProgramEnd.h"
#include "platform/Twips.h"

namespace tegami {
namespace {

// Counts its events; each handler can be given a body.
class CountingForm : public Form {
 public:
  // 4695 by 840 twips are 313 by 56 pixels at 15 twips each, the client size that the border test
  // expects.
  explicit CountingForm(FormBorder border = FormBorder::FixedToolWindow) : Form(border, 4695, 840) {}

  int loads = 0;
  // Counts the questions, refused ones included, while unloads counts only the unloads that went
  // through.
  int unload_asks = 0;
  int unloads = 0;
  bool refuse = false;
  bool visible_after_load = false;
  int kept_across_unload = 0;
  std::function<void()> on_load;
  std::function<void()> on_unload;

 protected:
  void OnLoad() override {
    ++loads;
    if (on_load) on_load();
    // Sampled as the last step of the load, so it tells whether the form was already on the screen
    // before its load had ended.
    visible_after_load = isVisible();
  }
  void OnUnload(bool& cancel) override {
    ++unload_asks;
    if (on_unload) on_unload();
    cancel = refuse;
  }
  void OnUnloaded() override { ++unloads; }
};

// 22 twips are 1.47 pixels and give 1, 23 are 1.53 and give 2. Negative values round the same way:
// -8 gives -1, where adding half a pixel and truncating would give 0.
TEST(TwipsTest, ConvertsAtFifteenPerPixelRoundingToNearest) {
  struct Case {
    int twips;
    int pixels;
  };
  for (const Case& c : {Case{0, 0}, Case{7, 0}, Case{8, 1}, Case{15, 1}, Case{22, 1}, Case{23, 2}, Case{4695, 313},
                        Case{840, 56}, Case{270, 18}, Case{-7, 0}, Case{-8, -1}, Case{-500, -33}}) {
    EXPECT_EQ(TwipsToPixels(c.twips), c.pixels) << c.twips << " twips";
  }
  EXPECT_EQ(PixelsToTwips(56), 840);
}

TEST(FormTest, ShowingLoadsOnceAndShowsOnlyAfterTheLoadEnded) {
  CountingForm form;
  EXPECT_FALSE(form.IsLoaded());
  form.ShowForm();
  EXPECT_EQ(form.loads, 1);
  EXPECT_FALSE(form.visible_after_load) << "shown before its load ended";
  EXPECT_TRUE(form.IsLoaded());
  EXPECT_TRUE(form.isVisible());

  form.ShowForm();
  EXPECT_EQ(form.loads, 1) << "a loaded form is only brought to the front";
  EXPECT_TRUE(form.isVisible());
  form.UnloadForm();
}

// The inner ShowForm comes while the load is still running; it shows the form at once and must not
// start another load.
TEST(FormTest, LoadMayShowTheFormEarly) {
  CountingForm form;
  bool shown_inside = false;
  form.on_load = [&] {
    form.ShowForm();
    shown_inside = form.isVisible();
  };
  form.ShowForm();
  EXPECT_TRUE(shown_inside);
  EXPECT_EQ(form.loads, 1);
  EXPECT_TRUE(form.isVisible());
  form.UnloadForm();
}

// The outer ShowForm has to look again once the load returns: showing the form regardless would
// put an unloaded form on the screen.
TEST(FormTest, LoadThatUnloadsTheFormLeavesItHidden) {
  CountingForm form;
  form.on_load = [&] { EXPECT_TRUE(form.UnloadForm()); };
  form.ShowForm();
  EXPECT_FALSE(form.IsLoaded());
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.unloads, 1);
}

TEST(FormTest, NoSecondLoadWhileTheFirstIsStillRunning) {
  CountingForm form;
  form.on_load = [&] {
    // With the form unloaded, a check for "is it loaded" alone would let the next line begin a new
    // load, which would run this body again without end. The show has to be ignored until the
    // first load returns.
    form.UnloadForm();
    form.ShowForm();  // e.g. the user chooses the window's menu item again during a nested loop
  };
  form.ShowForm();
  EXPECT_EQ(form.loads, 1);
  EXPECT_FALSE(form.IsLoaded());
}

TEST(FormTest, UnloadAsksAndMayBeRefusedByCodeOrCloseButton) {
  CountingForm form;
  form.ShowForm();
  form.refuse = true;
  EXPECT_FALSE(form.UnloadForm());
  // The close button takes the same path as UnloadForm: it asks OnUnload, and a refusal makes
  // close() return false and leaves the form loaded and visible.
  EXPECT_FALSE(form.close()) << "close button";
  EXPECT_EQ(form.unload_asks, 2);
  EXPECT_TRUE(form.IsLoaded());
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.unloads, 0);

  form.refuse = false;
  form.close();
  EXPECT_EQ(form.unload_asks, 3);
  EXPECT_FALSE(form.IsLoaded());
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.unloads, 1);
}

TEST(FormTest, DataSurvivesUnloadAndTheNextShowLoadsAgain) {
  CountingForm form;
  // The counter lives in the form object, which an unload leaves alone; it reaches 2 because the
  // second show loads again without resetting it.
  form.on_load = [&] { ++form.kept_across_unload; };
  form.ShowForm();
  form.close();
  EXPECT_FALSE(form.IsLoaded());
  form.ShowForm();
  EXPECT_EQ(form.loads, 2);
  EXPECT_EQ(form.kept_across_unload, 2);
  EXPECT_TRUE(form.isVisible());
  form.UnloadForm();
}

TEST(FormTest, BordersClientAreaAndMenuBar) {
  CountingForm dialog(FormBorder::FixedToolWindow);
  EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::Tool));
  EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  dialog.ShowForm();
  EXPECT_EQ(dialog.Client()->size(), QSize(313, 56));
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "a dialog keeps its size";
  dialog.UnloadForm();

  CountingForm main_window(FormBorder::Sizable);
  auto* menu_bar = new QMenuBar;
  menu_bar->addMenu(QStringLiteral(u"ファイル"));
  main_window.SetMenuBar(menu_bar);
  auto* control = new QWidget(main_window.Client());
  // In pixels 120, 720, 4815 and 4815 twips are 8, 48, 321 and 321, the geometry that must still
  // hold after the window is resized.
  PlaceTwips(control, 120, 720, 4815, 4815);
  main_window.ShowForm();
  EXPECT_FALSE(main_window.windowFlags().testFlag(Qt::Tool));
  EXPECT_EQ(main_window.Client()->size(), QSize(313, 56));
  EXPECT_EQ(main_window.Client()->y(), menu_bar->height()) << "the menu bar lies above the client area";
  main_window.resize(600, 500);
  QApplication::processEvents();
  EXPECT_EQ(control->geometry(), QRect(8, 48, 321, 321)) << "controls never move";
  main_window.UnloadForm();
}

TEST(FormTest, PositionInTwips) {
  CountingForm form;
  // Both values are multiples of 15 (100 and 200 pixels), so they come back without rounding. The
  // position is set before the first show and has to outlast it.
  form.MoveTwips(1500, 3000);
  form.ShowForm();
  EXPECT_EQ(form.LeftTwips(), 1500);
  EXPECT_EQ(form.TopTwips(), 3000);
  form.UnloadForm();
}

// Ending the program from inside a nested event loop, as when the main
// window closes during the viewer's playback.
TEST(ProgramEndTest, EndsFromANestedLoopWithoutAskingAnyForm) {
  CountingForm guarded;
  guarded.refuse = true;
  CountingForm playing;
  bool wait_returned = false;
  bool ending_seen_after_wait = false;
  // The load shows its own form and then waits in a nested loop, so the end of the program arrives
  // while this load is still on the stack.
  playing.on_load = [&] {
    playing.ShowForm();
    QEventLoop wait;
    QTimer::singleShot(0, [] { EndProgram(); });
    // A way out after a minute, so that a program end which failed to stop the nested loop would
    // not hang the test here.
    QTimer::singleShot(60000, &wait, &QEventLoop::quit);
    wait.exec();
    wait_returned = true;
    ending_seen_after_wait = IsProgramEnding();
  };
  // Queued, because the forms have to be shown from inside the main loop that exec() starts below.
  QTimer::singleShot(0, [&] {
    guarded.ShowForm();
    playing.ShowForm();
  });
  const int status = QCoreApplication::exec();

  EXPECT_EQ(status, 0);
  EXPECT_TRUE(wait_returned);
  EXPECT_TRUE(ending_seen_after_wait);
  EXPECT_FALSE(guarded.isVisible());
  EXPECT_FALSE(playing.isVisible());
  EXPECT_EQ(guarded.unload_asks + playing.unload_asks, 0) << "no form is asked while the program ends";

  // While ending, nothing loads, shows or unloads.
  CountingForm late;
  late.ShowForm();
  EXPECT_EQ(late.loads, 0);
  EXPECT_FALSE(guarded.UnloadForm());
  EXPECT_EQ(guarded.unload_asks, 0);

  // The ending state belongs to the whole process and outlasts this test; left set, it would keep
  // the forms of later tests from loading.
  ResetProgramEndingForTesting();
  EXPECT_FALSE(IsProgramEnding());
  QEventLoop loop;
  bool ran = false;
  QTimer::singleShot(0, &loop, [&] {
    ran = true;
    loop.quit();
  });
  loop.exec();
  EXPECT_TRUE(ran) << "event loops run again after the reset";
  guarded.refuse = false;
  guarded.UnloadForm();
}

}  // namespace
}  // namespace tegami
