// What a playback promises that a zero delay would hide: which delay each
// effect waits, where a staff roll of an ordinary length ends, and that the
// text can be scrolled, by wheel and keys, once the display has ended.
#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include "ViewerFixture.h"
#include "platform/PictureBox.h"

namespace tegami::testing {
namespace {

// Each value repeated `times` times.
std::vector<std::int32_t> Repeated(const std::vector<std::int32_t>& values, int times) {
  std::vector<std::int32_t> repeated;
  for (const std::int32_t value : values) repeated.insert(repeated.end(), times, value);
  return repeated;
}

// The typewriter waits 30 ms a step and the staff roll 70 ms a frame, and each
// event processing moves the clock by 10 ms: a step is seen by 3 event
// processings, a frame by 7. Each effect taking the other's delay, or a
// fixed one, shows at once.
TEST_F(ViewerTest, EachEffectWaitsItsOwnDelay) {
  WriteFileBytes(SettingsPath(), " 30 \r\n 70 \r\n");
  const std::uint32_t start = clock.Now();

  const auto typewriter = Open(WriteMessage(Message(u"ab\r\nc").Mode(1), "typewriter.dtrs"), {}, 10);

  EXPECT_EQ(typewriter, Repeated({1, 2, 4, 5}, 3));
  EXPECT_EQ(static_cast<std::uint32_t>(clock.Now() - start), 4u * 30u);
  ASSERT_TRUE(viewer.UnloadForm());

  const std::uint32_t roll_start = clock.Now();
  const auto roll = Open(WriteMessage(Message(u"一行").Mode(2), "roll.dtrs"), {}, 10);

  ASSERT_TRUE(viewer.ScrollEnd().has_value());
  const std::vector<std::int32_t> frames = Countdown(150, *viewer.ScrollEnd());
  EXPECT_EQ(roll, Repeated(frames, 7));
  EXPECT_EQ(static_cast<std::uint32_t>(clock.Now() - roll_start), frames.size() * 70u);
  EXPECT_TRUE(viewer.UnloadForm());
}

// Where the roll ends, worked out by hand for lines of 12 pixels (180 twips,
// a 9-point font at 96 dots per inch; one line gives S = 2520) and of 13
// pixels (195 twips, the IPA Gothic that stands in for the Gothic font on
// Linux). The strip is the text's height plus 50 twips, held in whole
// pixels: n lines of 12 pixels and 50 twips are 12 n + 3.33 pixels, kept as
// 12 n + 3. S adds the viewport's 2295 twips; N is the first three digits of
// S; the roll ends at 200 - N and shows a frame at each y from 150 down to
// there.
//   lines   12-pixel lines: strip, S, N, end, frames   13-pixel lines: the same
//   1        225 2520 252  -52 203                     240 2535 253  -53 204
//   2        405 2700 270  -70 221                     435 2730 273  -73 224
//   3        585 2880 288  -88 239                     630 2925 292  -92 243
//   10      1845 4140 414 -214 365                    1995 4290 429 -229 380
//   39      7065 9360 936 -736 887                    7650 9945 994 -794 945
TEST_F(ViewerTest, StaffRollOfFourDigitHeightsEndsWhereWorkedOutByHand) {
  UseZeroDelays();
  struct End {
    std::int32_t end;
    std::size_t frames;
  };
  const struct Case {
    int lines;
    End twelve, thirteen;  // for lines of 12 and of 13 pixels
  } cases[] = {
      {1, {-52, 203}, {-53, 204}},   {2, {-70, 221}, {-73, 224}},     {3, {-88, 239}, {-92, 243}},
      {10, {-214, 365}, {-229, 380}}, {39, {-736, 887}, {-794, 945}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + " lines");
    const QString path = WriteMessage(Message(Lines(c.lines)).Mode(2));

    const auto counters = Open(path);

    const int line_height = viewer.Layout().LineHeight();
    ASSERT_TRUE(line_height == 12 || line_height == 13)
        << "lines of " << line_height << " pixels: work the cases out for them";
    ASSERT_TRUE(viewer.Layout().IsComplete());
    ASSERT_EQ(viewer.Layout().LineCount(), c.lines);
    const End expected = line_height == 12 ? c.twelve : c.thirteen;
    EXPECT_EQ(counters.size(), expected.frames);
    ASSERT_FALSE(counters.empty());
    EXPECT_EQ(counters.front(), 150);
    EXPECT_EQ(counters.back(), expected.end);
    EXPECT_EQ(viewer.ScrollEnd(), expected.end);
    EXPECT_EQ(viewer.StepCounter(), expected.end);
    EXPECT_TRUE(viewer.UnloadForm());
  }
}

void Wheel(QWidget* widget, int notches) {
  const QPointF inside(10, 10);
  QWheelEvent event(inside, widget->mapToGlobal(inside), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(widget, &event);
}

// A notch of the wheel over the text moves it by the desktop's wheel lines, a
// key by a line; at the first line the text goes no higher.
TEST_F(ViewerTest, WheelAndKeysScrollTheTextOnceTheDisplayHasEnded) {
  UseZeroDelays();
  const int wheel_lines = QApplication::wheelScrollLines();
  ASSERT_GT(wheel_lines, 0);
  const struct Case {
    const char* what;
    std::int32_t mode;
  } cases[] = {{"typewriter", 1}, {"plain display", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int top_during_playback = -1;
    Open(WriteMessage(Message(Lines(60)).Mode(c.mode)), [&](int tick) {
      if (tick != 2) return;
      // Not while the typewriter still prints: its line stays in view.
      top_during_playback = viewer.TopLine();
      Wheel(viewer.PictureText, -1);
      EXPECT_EQ(viewer.TopLine(), top_during_playback);
    });
    // Scrolling reaches lines that the layout between the window's events has
    // not come to yet.
    const int last_top = 60 - viewer.VisibleLines();
    ASSERT_GT(last_top, 2 * wheel_lines);
    const int top = viewer.TopLine();
    EXPECT_EQ(top, c.mode == 1 ? last_top : 0);

    // From the top of the text down, or from its end up.
    const int direction = top == 0 ? 1 : -1;
    Wheel(viewer.PictureText, -direction);
    EXPECT_EQ(viewer.TopLine(), top + direction * wheel_lines);
    QTest::keyClick(&viewer, direction > 0 ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(viewer.TopLine(), top + direction * (wheel_lines + 1));
    Wheel(viewer.PictureText, direction);
    EXPECT_EQ(viewer.TopLine(), top + direction);
    QTest::keyClick(&viewer, Qt::Key_Home);
    Wheel(viewer.PictureText, 1);
    EXPECT_EQ(viewer.TopLine(), 0);
    QTest::keyClick(&viewer, Qt::Key_End);
    EXPECT_EQ(viewer.TopLine(), last_top);
    EXPECT_TRUE(viewer.UnloadForm());
  }
}

}  // namespace
}  // namespace tegami::testing
