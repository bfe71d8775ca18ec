// The playback effects and the close guard: steps, waits and frames, what is
// drawn, and when the viewer may close.
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <numeric>

#include "ViewerFixture.h"
#include "platform/Controls.h"
#include "platform/PictureBox.h"
#include "platform/Twips.h"

namespace tegami::testing {
namespace {

// Every close request during the playback is refused; a close after it goes
// ahead at once.
void ExpectGuardedPlayback(OpenFile& viewer,
                           const std::function<std::vector<std::int32_t>(std::function<void(int)>)>& play) {
  int refused = 0;
  int asked = 0;
  play([&](int) {
    ++asked;
    viewer.close();
    if (viewer.IsLoaded() && viewer.isVisible()) ++refused;
  });
  EXPECT_EQ(refused, asked);
  EXPECT_TRUE(viewer.UnloadForm());
}

TEST(ScrollEnd, IsTwoHundredLessATenthOfTheHeights) {
  const struct {
    std::int32_t s, end;
  } cases[] = {{2520, -52}, {2340, -34}, {9999, -799}};
  for (const auto& c : cases) EXPECT_EQ(ScrollEndFor(c.s, (c.s - 2295) / 15), c.end) << c.s;
}

TEST_F(ViewerTest, EffectsStepWaitAndGuardTheClose) {
  UseZeroDelays();
  const struct Case {
    const char* name;
    std::int32_t mode;
    std::u16string text;
    std::vector<std::int32_t> counters;  // StepCounter at each wait
    std::int32_t final_counter;
  } cases[] = {
      {"typewriter with a line break", 1, u"ab\r\nc", {1, 2, 4, 5}, 5},
      {"typewriter ending in a lone CR", 1, u"ab\r", {1, 2, 3}, 3},
      {"typewriter of a lone LF and CR", 1, u"a\nb\rc", {1, 2, 3, 4, 5}, 5},
      {"typewriter of nothing", 1, u"", {}, 0},
      {"plain display", 3, u"x\r\ny", {}, 0},
      {"display mode 0", 0, u"x", {}, 0},
      {"display mode 4", 4, u"x", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = WriteMessage(Message(c.text).Mode(c.mode));
    std::vector<std::int32_t> counters;
    ExpectGuardedPlayback(viewer, [&](std::function<void(int)> each) {
      counters = Open(path, each);
      EXPECT_EQ(viewer.StepCounter(), c.final_counter);
      EXPECT_FALSE(viewer.ScrollEnd().has_value());
      EXPECT_EQ(viewer.Caption(), path);
      EXPECT_EQ(viewer.NameText->Caption(), QStringLiteral(u"差出人"));
      const int ink = CountOther(viewer.PictureText->Image(), viewer.PictureText->rect(), Qt::white);
      if (c.mode >= 1 && c.mode <= 3 && !c.text.empty()) {
        EXPECT_GT(ink, 0);
      } else {
        EXPECT_EQ(ink, 0);
      }
      return counters;
    });
    EXPECT_EQ(counters, c.counters);
  }
}

// Where each roll ends is worked out by hand in PlaybackPromisesTest; here,
// whatever the end, every frame down to it and the state the roll leaves.
TEST_F(ViewerTest, StaffRollRunsFromOneHundredFiftyDownToItsEnd) {
  UseZeroDelays();
  for (const int lines : {1, 3, 30}) {
    SCOPED_TRACE(lines);
    const QString path = WriteMessage(Message(Lines(lines)).Mode(2));

    std::vector<std::int32_t> counters;
    std::int32_t end = 0;
    ExpectGuardedPlayback(viewer, [&](std::function<void(int)> each) {
      counters = Open(path, each);
      EXPECT_EQ(viewer.Layout().LineCount(), lines);
      EXPECT_TRUE(viewer.ScrollEnd().has_value());
      end = viewer.ScrollEnd().value_or(0);
      EXPECT_LT(end, 0) << "the strip goes out at the top";
      EXPECT_EQ(viewer.StepCounter(), end);
      EXPECT_EQ(viewer.PictureText->BackColor(), QColor(Qt::black));
      EXPECT_TRUE(viewer.Staff->isVisible());
      // The strip has gone out at the top: the whole text went by.
      EXPECT_EQ(CountOther(viewer.Staff->Image(), viewer.Staff->rect(), Qt::white), 0);
      // Whatever the text's length, the strip keeps two viewports of it.
      EXPECT_EQ(viewer.Staff2->height(), 2 * viewer.Staff->height());
      return counters;
    });
    EXPECT_EQ(counters, Countdown(150, end));
  }
}

TEST_F(ViewerTest, StaffRollFramesShowTheWholeStripAtTheirPosition) {
  UseZeroDelays();
  const QString path = WriteMessage(Message(Lines(40, u"スタッフロールの行 ")).Mode(2));
  QImage strip;
  int checked = 0;
  Open(path, [&](int) {
    const int y = viewer.StepCounter();
    if (strip.isNull()) {
      // The strip as one image, drawn as the viewer lays the text out.
      const TextLayout& layout = viewer.Layout();
      strip = QImage(viewer.Staff->width(), TwipsToPixels(PixelsToTwips(layout.Height()) + 50), QImage::Format_RGB32);
      strip.fill(Qt::white);
      QPainter painter(&strip);
      layout.DrawRows(painter, viewer.TextInset(), 0, 0, strip.height());
    }
    if (y % 37 != 0 && y != *viewer.ScrollEnd()) return;
    QImage expected(viewer.Staff->size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter painter(&expected);
    painter.drawImage(0, y, strip);
    painter.end();
    EXPECT_TRUE(viewer.Staff->Image() == expected) << "frame at y = " << y;
    ++checked;
  });
  EXPECT_GT(checked, 10);
}

TEST_F(ViewerTest, TypewriterFollowsThePrintedLineAndScrollsWhenDone) {
  UseZeroDelays();
  const QString path = WriteMessage(Message(Lines(60)).Mode(1));
  int lost = 0;
  Open(path, [&](int) {
    const int line = viewer.Layout().CursorLine(viewer.StepCounter());
    if (line < viewer.TopLine() || line >= viewer.TopLine() + viewer.VisibleLines()) ++lost;
  });

  EXPECT_EQ(lost, 0);
  const int last_top = 60 - viewer.VisibleLines();
  ASSERT_GT(last_top, 0);
  EXPECT_EQ(viewer.TopLine(), last_top);
  ASSERT_TRUE(viewer.TextScroll->isVisible());
  EXPECT_EQ(viewer.TextScroll->maximum(), last_top);
  EXPECT_EQ(viewer.TextScroll->value(), last_top);

  const QImage at_end = viewer.PictureText->Image().copy();
  QTest::keyClick(&viewer, Qt::Key_Home);
  EXPECT_EQ(viewer.TopLine(), 0);
  EXPECT_NE(viewer.PictureText->Image(), at_end);
  QTest::keyClick(&viewer, Qt::Key_PageDown);
  EXPECT_EQ(viewer.TopLine(), viewer.VisibleLines());
  QTest::keyClick(&viewer, Qt::Key_Up);
  EXPECT_EQ(viewer.TopLine(), viewer.VisibleLines() - 1);
  QTest::keyClick(&viewer, Qt::Key_End);
  EXPECT_EQ(viewer.TopLine(), last_top);
  EXPECT_EQ(viewer.PictureText->Image(), at_end);
  EXPECT_TRUE(viewer.UnloadForm());
  EXPECT_FALSE(viewer.TextScroll->isVisible());
}

// Each step draws only the box of what it printed, and the surface then
// holds what drawing it whole up to the print position gives.
TEST_F(ViewerTest, TypewriterStepsDrawTheirCharacterAloneAsAWholeDrawingWould) {
  UseZeroDelays();
  std::u16string paragraph;
  for (int i = 0; i < 6; ++i) paragraph += u"折り返す長い行の手紙 with words, ";
  const QString path = WriteMessage(Message(u"ab\r\n\r\n" + paragraph + u"\r\n" + Lines(30)).Mode(1));

  class PaintedRows : public QObject {
   public:
    QSize size;  // of the largest painted rectangle since the last reset
   protected:
    bool eventFilter(QObject*, QEvent* event) override {
      // Paints may come less often than steps; their boxes then come together.
      if (event->type() == QEvent::Paint) {
        for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) size = size.expandedTo(rect.size());
      }
      return false;
    }
  } painted;
  viewer.PictureText->installEventFilter(&painted);
  int steps = 0, differing = 0, large_paints = 0, previous_top = -1, steps_since_scroll = 0;
  Open(path, [&](int) {
    ++steps;
    const TextLayout& layout = viewer.Layout();
    const QImage& image = viewer.PictureText->Image();
    QImage whole(image.size(), image.format());
    whole.setDevicePixelRatio(image.devicePixelRatio());
    whole.fill(Qt::white);
    QPainter painter(&whole);
    layout.DrawRows(painter, viewer.TextInset(), viewer.TextInset(), viewer.TopLine() * layout.LineHeight(),
                    viewer.VisibleLines() * layout.LineHeight(), viewer.StepCounter());
    painter.end();
    if (whole != image) ++differing;
    // The first frames show the window; a scroll draws the surface anew, and
    // its paint may come at the next step's wait.
    steps_since_scroll = viewer.TopLine() == previous_top ? steps_since_scroll + 1 : 0;
    const bool large = painted.size.height() > layout.LineHeight() || painted.size.width() > 4 * layout.LineHeight();
    if (steps > 3 && steps_since_scroll >= 2 && large) ++large_paints;
    previous_top = viewer.TopLine();
    painted.size = {};
  });
  viewer.PictureText->removeEventFilter(&painted);
  EXPECT_GT(steps, 200);
  EXPECT_GT(viewer.TopLine(), 0) << "the surface has scrolled";
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(large_paints, 0);
  EXPECT_TRUE(viewer.UnloadForm());
}

TEST_F(ViewerTest, PlainDisplayWrapsLongLinesWithinTheSurface) {
  UseZeroDelays();
  std::u16string paragraph;
  for (int i = 0; i < 80; ++i) paragraph += u"とても長い一行の手紙です。";
  const QString path = WriteMessage(Message(u"A short first line\r\n" + paragraph).Mode(3));

  Open(path);

  const TextLayout& layout = viewer.Layout();
  ASSERT_GT(layout.LineCount(), viewer.VisibleLines());
  const QImage& image = viewer.PictureText->Image();
  const int inset = viewer.TextInset();
  EXPECT_EQ(CountOther(image, QRect(inset + layout.Width() + 1, 0, image.width(), image.height()), Qt::white), 0);
  for (int line = 0; line < viewer.VisibleLines(); ++line) {
    const QRect band(0, inset + line * layout.LineHeight(), image.width(), layout.LineHeight());
    EXPECT_GT(CountOther(image, band, Qt::white), 0) << "line " << line;
  }
  // The end of the text can be reached.
  viewer.TextScroll->setValue(viewer.TextScroll->maximum());
  const int last_band_top = inset + (layout.LineCount() - 1 - viewer.TopLine()) * layout.LineHeight();
  EXPECT_GT(CountOther(viewer.PictureText->Image(), QRect(0, last_band_top, image.width(), layout.LineHeight()),
                       Qt::white),
            0);
}

}  // namespace
}  // namespace tegami::testing
