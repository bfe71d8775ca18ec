#include "viewer/TextLayout.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "platform/Controls.h"

namespace tegami {
namespace {

// A piece of a paragraph laid out at once: a millisecond or two of work, so
// that a display's first frame waits for little more than what it shows.
constexpr int kPieceLength = 2048;
// Characters before a piece's cut within which a line break may still depend
// on the text after the cut.
constexpr int kCutContext = 64;

bool IsBreakCharacter(QChar character) { return character == u'\r' || character == u'\n'; }

// The length of the line break at `at`: 2 for CR LF, 1 for a lone CR or LF.
int BreakLength(const QString& text, int at) {
  if (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') return 2;
  return 1;
}

QTextOption WrappingOption() {
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  return option;
}

}  // namespace

TextLayout::TextLayout(QString text, const QFont& font, int width)
    : text_(std::move(text)), font_(font), width_(std::max(width, 1)), complete_(false) {
  line_height_ = std::max(QFontMetrics(font_).lineSpacing(), 1);
}

void TextLayout::LayOutPiece() {
  if (complete_) return;
  const int length = static_cast<int>(text_.size());
  int piece = kPieceLength;
  for (;;) {
    // Only as far as a piece reaches is looked at, so that a paragraph of
    // millions of characters costs no more per piece than a short one.
    const int reach = static_cast<int>(std::min<qsizetype>(length, qsizetype{next_} + piece));
    int paragraph_end = next_;
    while (paragraph_end < reach && !IsBreakCharacter(text_[paragraph_end])) ++paragraph_end;
    const bool whole = paragraph_end < reach || paragraph_end == length;
    if (paragraph_end == next_) {
      lines_.push_back({next_, 0});
    } else {
      QTextLayout paragraph(QStringView(text_).mid(next_, paragraph_end - next_).toString(), font_);
      paragraph.setTextOption(WrappingOption());
      paragraph.setCacheEnabled(false);
      paragraph.beginLayout();
      const std::size_t before = lines_.size();
      for (QTextLine line = paragraph.createLine(); line.isValid(); line = paragraph.createLine()) {
        line.setLineWidth(width_);
        const int start = next_ + line.textStart();
        // A line that ends near the piece's cut may end otherwise once the
        // text after the cut is seen: it is laid out again with the next
        // piece.
        if (!whole && start + line.textLength() > paragraph_end - kCutContext) break;
        lines_.push_back({start, line.textLength()});
      }
      paragraph.endLayout();
      if (!whole) {
        if (lines_.size() == before) {
          // One line longer than the piece: look further.
          piece *= 2;
          continue;
        }
        next_ = lines_.back().start + lines_.back().length;
        return;
      }
    }
    if (paragraph_end == length) {
      complete_ = true;
      return;
    }
    next_ = paragraph_end + BreakLength(text_, paragraph_end);
    if (next_ == length) {
      // A text that ends in a line break shows an empty last line.
      lines_.push_back({length, 0});
      complete_ = true;
    }
    return;
  }
}

void TextLayout::LayOutThroughLine(int line) {
  while (!complete_ && LineCount() <= line) LayOutPiece();
}

void TextLayout::LayOutThroughPosition(int position) {
  while (!complete_ && (lines_.empty() || lines_.back().start <= position)) LayOutPiece();
}

bool TextLayout::LayOutMore(int characters) {
  const qsizetype goal = qsizetype{next_} + characters;
  while (!complete_ && next_ < goal) LayOutPiece();
  return complete_;
}

void TextLayout::LayOutAll() {
  while (!complete_) LayOutPiece();
}

TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

int TextLayout::CursorLine(int position) const {
  if (lines_.empty()) return 0;
  // The last line that starts at or before the position; a wrapped line's
  // end is the next line's start, where the cursor belongs to the earlier line
  // unless a line break stands before it.
  const auto after = std::upper_bound(lines_.begin(), lines_.end(), position,
                                      [](int at, const Line& line) { return at < line.start; });
  int line = static_cast<int>(after - lines_.begin()) - 1;
  if (line < 0) return 0;
  if (line > 0 && lines_[line].start == position && position > 0 && !IsBreakCharacter(text_[position - 1])) {
    --line;
  }
  return line;
}

const QTextLayout& TextLayout::Shaped(int line) const {
  if (shaped_line_ != line || !shaped_) {
    shaped_ = std::make_unique<QTextLayout>(LineText(line), font_);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    shaped_->setTextOption(option);
    shaped_->beginLayout();
    QTextLine only = shaped_->createLine();
    only.setLineWidth(1e6);
    only.setPosition(QPointF(0, 0));
    shaped_->endLayout();
    shaped_line_ = line;
  }
  return *shaped_;
}

int TextLayout::RightEdge(int line, int left, int count) const {
  if (count == lines_[line].length) return left + width_ + line_height_;  // a whole line: let a last glyph overhang a little
  return left + static_cast<int>(std::ceil(Shaped(line).lineAt(0).cursorToX(count)));
}

QRect TextLayout::PrintedBox(int line, int left, int top, int from, int end) const {
  const int start = lines_[line].start;
  const int count = std::min(lines_[line].length, end - start);
  const int first = std::clamp(from - start, 0, lines_[line].length);
  if (count <= first) return {};
  // A glyph may reach back over its neighbour by a fraction of the line's
  // height; what lies there is drawn again, the same.
  const int reach_back = line_height_ / 2;
  const QTextLine text_line = Shaped(line).lineAt(0);
  const int x = left + static_cast<int>(std::floor(text_line.cursorToX(first)));
  // Past the last character nothing but a glyph's overhang is drawn; a part
  // of a line ends where RightEdge ends it.
  const int cut = left + static_cast<int>(std::ceil(text_line.cursorToX(count)));
  const int right = count == lines_[line].length ? std::min(left + width_ + line_height_, cut + line_height_) : cut;
  return QRect(QPoint(std::max(left, x - reach_back), top), QPoint(right - 1, top + line_height_ - 1));
}

void TextLayout::DrawLine(QPainter& painter, int line, int left, int top, int end) const {
  const int start = lines_[line].start;
  const int count = std::min(lines_[line].length, end - start);
  if (count <= 0) return;
  const QTextLayout& shaped = Shaped(line);
  const QTextLine text_line = shaped.lineAt(0);
  const int right = RightEdge(line, left, count);
  painter.save();
  painter.setClipRect(QRect(QPoint(left, top), QPoint(right - 1, top + line_height_ - 1)), Qt::IntersectClip);
  painter.setPen(Qt::black);
  text_line.draw(&painter, QPointF(left, top));
  painter.restore();
}

void TextLayout::DrawRows(QPainter& painter, int left, int top, int first_row, int rows, int end) const {
  if (rows <= 0 || lines_.empty()) return;
  const int first_line = std::max(first_row / line_height_, 0);
  const int last_row = first_row + rows - 1;
  const int last_line = std::min(last_row / line_height_, LineCount() - 1);
  for (int line = first_line; line <= last_line; ++line) {
    if (lines_[line].start >= end && lines_[line].length > 0) break;
    DrawLine(painter, line, left, top + line * line_height_ - first_row, end);
  }
}

TextBoxGeometry MultiLineTextBoxGeometry(int box_width, const QFont& font) {
  // Ask a box of the same kind how it wraps: its frame and its document's
  // margin come from the style.
  MultiLineTextBox probe;
  probe.setFont(font);
  probe.ensurePolished();
  const int frame = probe.frameWidth();
  const int margin = static_cast<int>(probe.document()->documentMargin());
  return {std::max(box_width - 2 * frame - 2 * margin, 1), frame + margin};
}

}  // namespace tegami
