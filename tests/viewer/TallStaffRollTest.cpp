// A staff roll whose viewport and strip are 10000 twips high or more ends at
// the first frame at which the whole strip has left the viewport's top, and
// refuses to close until then.
#include <QFontMetrics>

#include "ViewerFixture.h"
#include "platform/PictureBox.h"
#include "platform/ProgramEnd.h"
#include "platform/Twips.h"

namespace tegami::testing {
namespace {

std::u16string NumberedLines(int count) {
  std::u16string text;
  for (int i = 1; i <= count; ++i) {
    if (i > 1) text += u"\r\n";
    text += u"長い手紙の行 ";
    const std::string number = std::to_string(i);
    text.append(number.begin(), number.end());
  }
  return text;
}

TEST_F(ViewerTest, TallStaffRollEndsWhenTheStripHasLeftTheViewport) {
  UseZeroDelays();
  const int line_height = QFontMetrics(viewer.PictureText->font()).lineSpacing();
  // 1200 lines are more than the layout takes at once: the end is known
  // only once the frames have reached the text's end.
  for (const int lines : {45, 1200}) {
    SCOPED_TRACE(lines);
    const int text_pixels = lines * line_height;
    const int strip_pixels = TwipsToPixels(PixelsToTwips(text_pixels) + 50);
    ASSERT_GE(2295 + PixelsToTwips(strip_pixels), 10000);
    const QString path = WriteMessage(Message(NumberedLines(lines)).Mode(2));

    std::vector<std::int32_t> frames;
    bool end_known_at_first_frame = false;
    int refused = 0;
    bool last_line_at_top_inked = false;
    Open(path, [&](int) {
      const std::int32_t y = viewer.StepCounter();
      if (frames.empty()) end_known_at_first_frame = viewer.ScrollEnd().has_value();
      frames.push_back(y);
      if (y == line_height - text_pixels) {
        // The last line at the viewport's top edge.
        last_line_at_top_inked =
            CountOther(viewer.Staff->Image(), QRect(0, 0, viewer.Staff->width(), line_height), Qt::white) > 0;
      }
      viewer.close();
      if (viewer.isVisible()) ++refused;
    });

    ASSERT_TRUE(viewer.ScrollEnd().has_value());
    EXPECT_EQ(*viewer.ScrollEnd(), -strip_pixels);
    EXPECT_EQ(viewer.StepCounter(), -strip_pixels);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), 150);
    EXPECT_EQ(frames.back(), -strip_pixels);
    EXPECT_EQ(static_cast<int>(frames.size()), 151 + strip_pixels);
    EXPECT_EQ(refused, static_cast<int>(frames.size()));
    EXPECT_TRUE(last_line_at_top_inked);
    EXPECT_EQ(CountOther(viewer.Staff->Image(), viewer.Staff->rect(), Qt::white), 0);
    EXPECT_EQ(end_known_at_first_frame, lines < 100);
    EXPECT_TRUE(viewer.UnloadForm());
  }
}

}  // namespace
}  // namespace tegami::testing
