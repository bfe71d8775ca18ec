// A long message is laid out only as far as it is shown: the first frame
// does not wait for the rest of the text, and what a display leaves
// unlaid-out is laid out afterwards between the window's events.
#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>

#include "ViewerFixture.h"
#include "platform/PictureBox.h"
#include "platform/ProgramEnd.h"

namespace tegami::testing {
namespace {

constexpr int kLines = 12000;

std::u16string ManyLines() {
  std::u16string text;
  for (int i = 0; i < kLines; ++i) {
    if (i > 0) text += u"\r\n";
    text += u"長い手紙の一行";
  }
  return text;
}

TEST_F(ViewerTest, FirstFrameOfALongMessageLaysOutOnlyWhatItShows) {
  UseZeroDelays();
  for (const std::int32_t mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    const QString path = WriteMessage(Message(ManyLines()).Mode(mode));
    int laid_out_at_first_wait = -1;
    bool end_known_at_first_wait = true;
    Open(path, [&](int tick) {
      if (tick == 1) {
        laid_out_at_first_wait = viewer.Layout().LineCount();
        end_known_at_first_wait = viewer.ScrollEnd().has_value();
      }
      // The typewriter and the roll are not played to their end here.
      if (tick == 3) EndProgram();
    });
    if (mode == 3) {
      // The plain display has no waits; its first frame is all of it.
      laid_out_at_first_wait = viewer.Layout().LineCount();
      end_known_at_first_wait = false;
    }
    EXPECT_GT(laid_out_at_first_wait, 0);
    EXPECT_LT(laid_out_at_first_wait, kLines / 4);
    EXPECT_FALSE(end_known_at_first_wait);
    if (IsProgramEnding()) ResetProgramEndingForTesting();
    viewer.UnloadForm();
  }
}

TEST_F(ViewerTest, PlainDisplayLaysOutTheRestBetweenEventsAndTheScrollBarFollows) {
  UseZeroDelays();
  const QString path = WriteMessage(Message(ManyLines()).Mode(3));
  Open(path);
  ASSERT_FALSE(viewer.Layout().IsComplete());
  ASSERT_TRUE(viewer.TextScroll->isVisible());
  const int first_maximum = viewer.TextScroll->maximum();
  EXPECT_TRUE(viewer.UnloadForm()) << "closes at once, also before the layout is done";

  Open(path);
  for (int round = 0; round < 1000 && !viewer.Layout().IsComplete(); ++round) QCoreApplication::processEvents();
  ASSERT_TRUE(viewer.Layout().IsComplete());
  EXPECT_EQ(viewer.Layout().LineCount(), kLines);
  EXPECT_EQ(viewer.TextScroll->maximum(), kLines - viewer.VisibleLines());
  EXPECT_GT(viewer.TextScroll->maximum(), first_maximum);
  viewer.TextScroll->setValue(viewer.TextScroll->maximum());
  EXPECT_EQ(viewer.TopLine(), kLines - viewer.VisibleLines());
  EXPECT_GT(CountOther(viewer.PictureText->Image(), viewer.PictureText->rect(), Qt::white), 0);
}

// The rest of the text waits for the display's first paint: a slice laid
// out before it would hold the first frame back.
TEST_F(ViewerTest, PlainDisplayIsPaintedBeforeTheRestIsLaidOut) {
  UseZeroDelays();
  const QString path = WriteMessage(Message(ManyLines()).Mode(3));
  class FirstPaint : public QObject {
   public:
    explicit FirstPaint(const OpenFile& viewer) : viewer_(viewer) {}
    int lines = -1;  // laid out when the surface was first painted
   protected:
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint && lines < 0) lines = viewer_.Layout().LineCount();
      return false;
    }
   private:
    const OpenFile& viewer_;
  } first_paint(viewer);
  viewer.PictureText->installEventFilter(&first_paint);
  Open(path);
  const int laid_out_by_the_display = viewer.Layout().LineCount();
  for (int round = 0; round < 1000 && first_paint.lines < 0; ++round) QCoreApplication::processEvents();
  viewer.PictureText->removeEventFilter(&first_paint);
  EXPECT_EQ(first_paint.lines, laid_out_by_the_display);
  for (int round = 0; round < 1000 && !viewer.Layout().IsComplete(); ++round) QCoreApplication::processEvents();
  EXPECT_TRUE(viewer.Layout().IsComplete());
}

}  // namespace
}  // namespace tegami::testing
