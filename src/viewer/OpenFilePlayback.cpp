// The three playback effects of the viewer and the drawing of its text.
//
// The text is laid out as the composer's box lays it out (same font, same
// width, wrapped lines), so a message reads as its writer saw it; the
// surface shows whole lines from TopLine() on, follows the typewriter's print
// position down, and scrolls once a display has ended.
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <utility>

#include "platform/Controls.h"
#include "platform/HandlerGuard.h"
#include "platform/PictureBox.h"
#include "platform/ProgramEnd.h"
#include "platform/Twips.h"
#include "viewer/OpenFile.h"
#include "viewer/WaitMilliseconds.h"

namespace tegami {
namespace {

constexpr int kStripMarginTwips = 50;
constexpr std::int32_t kRollStartCounter = 151;
constexpr std::int32_t kRollStartY = 150;
constexpr std::int32_t kTallRollTwips = 10000;
// Characters of a long text laid out at a time once a plain or typewriter
// display has ended, between two of the window's events: a few milliseconds
// of work.
constexpr int kSliceCharacters = 4096;
// Characters laid out before a staff roll's first frame, so that a text of
// some pages has its end known from the start: the first frame waits for
// them.
constexpr int kRollAheadCharacters = 2048;
// The longest the slices wait for the display's first frame to be painted
// (a hidden or covered window may paint later): a frame's time.
constexpr int kFirstSliceDelayMilliseconds = 16;

const QString kLayoutFailure = QStringLiteral(u"メッセージの続きを表示できませんでした。");

// The text as a screen reader reads it: lines broken at "\n", as in the
// composer's box, so each "\r\n" loses its "\r". A text without one is shared,
// not copied; one with line breaks is copied once per load, a line at a time,
// before the first frame (QString::replace takes several times as long).
QString SpokenText(const QString& text) {
  const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
  const char16_t* const end = in + text.size();
  const auto next_line_break = [end](const char16_t* from) {
    for (const char16_t* cr = std::find(from, end, u'\r'); cr != end; cr = std::find(cr + 1, end, u'\r')) {
      if (cr + 1 != end && cr[1] == u'\n') return cr;
    }
    return end;
  };
  const char16_t* line_break = next_line_break(in);
  if (line_break == end) return text;
  QString spoken(text.size(), Qt::Uninitialized);
  char16_t* const begin = reinterpret_cast<char16_t*>(spoken.data());
  char16_t* out = begin;
  while (line_break != end) {
    out = std::copy(in, line_break, out);
    in = line_break + 1;  // the "\n" starts the next copy
    line_break = next_line_break(in + 1);
  }
  out = std::copy(in, end, out);
  spoken.truncate(out - begin);
  return spoken;
}

}  // namespace

OpenFile::Outcome OpenFile::Play() {
  switch (record_.DisplayMode) {
    case 1:
      LayOut();
      return PlayTypewriter();
    case 2:
      LayOut();
      return PlayStaffRoll();
    case 3:
      LayOut();
      PlayPlain();
      return Outcome::Ended;
    default:
      // No effect: the name over an empty white surface.
      return Outcome::Ended;
  }
}

void OpenFile::LayOut() {
  // The layout, and the surface's accessible text taken from it, read the
  // record's text in place, without a copy: the record keeps it unchanged
  // until the next load, and ResetControls drops both before that.
  const QString text = QString::fromRawData(reinterpret_cast<const QChar*>(record_.DecodedText.data()),
                                            static_cast<qsizetype>(record_.DecodedText.size()));
  layout_ = TextLayout(text, PictureText->font(), geometry_.wrap_width);
  spoken_text_ = SpokenText(text);
  printed_ = 0;
  top_line_ = 0;
  slices_held_ = true;
}

int OpenFile::VisibleLines() const {
  return std::max((PictureText->height() - geometry_.inset) / layout_.LineHeight(), 1);
}

void OpenFile::DrawSurface() {
  QImage& image = PictureText->Image();
  image.fill(Qt::white);
  layout_.LayOutThroughLine(top_line_ + VisibleLines());
  QPainter painter(&image);
  // Whole lines only: a line cut at the bottom edge reads badly, and the
  // scroll bar tells that more follows.
  layout_.DrawRows(painter, geometry_.inset, geometry_.inset, top_line_ * layout_.LineHeight(),
                   VisibleLines() * layout_.LineHeight(), printed_);
  painter.end();
  PictureText->update();
}

void OpenFile::FollowPrintPosition(int from) {
  layout_.LayOutThroughPosition(printed_);
  const int line = layout_.CursorLine(printed_);
  if (line >= top_line_ + VisibleLines()) {
    top_line_ = line - VisibleLines() + 1;
    DrawSurface();
    return;
  }
  // Only what this step printed changed: its box on the print position's
  // line is drawn again, and only that box reaches the screen.
  const int top = geometry_.inset + (line - top_line_) * layout_.LineHeight();
  const QRect box = layout_.PrintedBox(line, geometry_.inset, top, from, printed_);
  if (box.isEmpty()) return;
  QPainter painter(&PictureText->Image());
  painter.setClipRect(box);
  painter.fillRect(box, Qt::white);
  layout_.DrawLine(painter, line, geometry_.inset, top, printed_);
  painter.end();
  PictureText->update(box);
}

void OpenFile::AllowScrolling() {
  const int last_top = layout_.LineCount() - VisibleLines();
  if (last_top > 0) {
    const QSignalBlocker quiet(TextScroll);
    TextScroll->setRange(0, last_top);
    TextScroll->setSingleStep(1);
    TextScroll->setPageStep(VisibleLines());
    TextScroll->setValue(std::clamp(top_line_, 0, last_top));
    TextScroll->show();
  }
  // The rest of a long text is laid out a slice at a time between the
  // window's events, and the scroll bar grows with it; the first slice waits
  // until the surface has painted the display, which it would otherwise
  // hold back.
  if (layout_.IsComplete()) {
    layout_slices_.stop();
  } else if (!layout_slices_.isActive()) {
    layout_slices_.start(slices_held_ ? kFirstSliceDelayMilliseconds : 0);
  } else if (!slices_held_ && layout_slices_.interval() != 0) {
    layout_slices_.start(0);
  }
}

// Both run from events of their own (a key, the wheel, the slices' timer),
// so a failure to lay out (memory, for a huge text) stops at them; the rest
// of the text is then not laid out.
void OpenFile::LayOutAhead(int lines) {
  if (layout_.IsComplete()) return;
  if (!RunGuarded(this, kLayoutFailure, [&] {
        layout_.LayOutThroughLine(top_line_ + VisibleLines() + lines);
        AllowScrolling();
      })) {
    layout_slices_.stop();
  }
}

void OpenFile::LayOutSlice() {
  slices_held_ = false;
  if (!RunGuarded(this, kLayoutFailure, [&] {
        layout_.LayOutMore(kSliceCharacters);
        AllowScrolling();
      })) {
    layout_slices_.stop();
  }
}

OpenFile::Outcome OpenFile::PlayTypewriter() {
  const std::u16string& text = record_.DecodedText;
  const auto length = static_cast<std::int32_t>(text.size());
  DrawSurface();
  StepPacer pacer(time_stamp_delay_);
  qsizetype spoken = 0;
  for (std::int32_t p = 0; p < length; ++p) {
    if (text[p] == u'\r' && p + 1 < length && text[p + 1] == u'\n') {
      // A line break: the print position moves to the next line.
      ++p;
      step_counter_ += 2;
    } else {
      // A lone CR or LF is a step of its own, like any other character.
      step_counter_ += 1;
    }
    const int from = printed_;
    printed_ = p + 1;
    PictureText->SetAccessibleText(spoken_text_, ++spoken);
    FollowPrintPosition(from);
    pacer.Wait();
    if (IsProgramEnding()) return Outcome::Stopped;
  }
  AllowScrolling();
  return Outcome::Ended;
}

void OpenFile::PlayPlain() {
  printed_ = layout_.Text().size();
  PictureText->SetAccessibleText(spoken_text_);
  DrawSurface();
  AllowScrolling();
}

void OpenFile::DrawBand(int first_row) {
  band_top_ = first_row;
  layout_.LayOutThroughLine((first_row + Staff2->height()) / layout_.LineHeight());
  QImage& image = Staff2->Image();
  image.fill(Qt::white);
  QPainter painter(&image);
  layout_.DrawRows(painter, geometry_.inset, 0, first_row, Staff2->height());
  painter.end();
}

OpenFile::Outcome OpenFile::PlayStaffRoll() {
  // A screen reader finds the whole text on the surface the roll covers.
  PictureText->SetAccessibleText(spoken_text_);
  PictureText->SetBackColor(Qt::black);
  Staff->show();
  Staff->SetBackColor(Qt::white);
  Staff2->SetBackColor(Qt::white);

  // The strip is as high as the text's lines and a blank margin, in whole
  // pixels as a control holds it; the layout knows the lines' height, so the
  // hidden label TempStaff2 need not measure the text again. Below 10000
  // twips for the viewport and the strip the end is known once a few dozen
  // lines are laid out; above, the end lies where the strip has left the
  // viewport, known once the frames have reached the text's end, unless the
  // text is short enough to be laid out at once.
  const auto strip_pixels = [this] { return TwipsToPixels(PixelsToTwips(layout_.Height()) + kStripMarginTwips); };
  const auto heights = [&] { return Staff->HeightTwips() + PixelsToTwips(strip_pixels()); };
  layout_.LayOutMore(kRollAheadCharacters);
  while (!layout_.IsComplete() && heights() < kTallRollTwips) layout_.LayOutThroughLine(layout_.LineCount());
  const auto settle_end = [&] {
    if (!scroll_end_ && layout_.IsComplete()) scroll_end_ = ScrollEndFor(heights(), strip_pixels());
  };
  settle_end();

  // Staff2 holds a band of the strip twice the viewport's height, drawn again
  // each time the viewport moves past it, so a long message costs no more
  // memory than a short one. Below the strip's end the band is blank, which
  // covers what the previous frame left a pixel lower.
  const int viewport = Staff->height();
  Staff2->SetHeightTwips(PixelsToTwips(2 * viewport));
  DrawBand(0);

  step_counter_ = kRollStartCounter;
  StepPacer pacer(staff_scroll_delay_);
  for (std::int32_t y = kRollStartY; !scroll_end_ || y >= *scroll_end_; --y) {
    const int first_visible_row = std::max(0, -y);
    if (first_visible_row > band_top_ + viewport) DrawBand(first_visible_row);
    settle_end();
    if (scroll_end_ && y < *scroll_end_) break;
    Staff->CopyAndRefresh(*Staff2, 0, y + band_top_);
    --step_counter_;
    pacer.Wait();
    if (IsProgramEnding()) return Outcome::Stopped;
  }
  return Outcome::Ended;
}

}  // namespace tegami
