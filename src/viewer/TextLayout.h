#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QTextLayout>
#include <climits>
#include <memory>
#include <vector>

class QPainter;

namespace tegami {

// A message laid out in lines as the composer's text box shows it: the same
// font, the same width, a new line at each line break (CR LF, or a lone CR or
// LF), and lines wrapped at word boundaries, or anywhere when a word does not
// fit. Only where each line starts is kept, so the layout costs little more
// than the text itself; a line is shaped again when it is drawn.
//
// The lines are laid out on demand, from the top, a piece of at most a few
// thousand characters at a time, so a long message is shown before the rest
// of it is laid out: LineCount() and Height() count the lines laid out so
// far, all of them once IsComplete(). Wrapping a paragraph piece by piece
// gives the lines that wrapping it whole gives.
class TextLayout {
 public:
  TextLayout() = default;
  // `width` is the wrap width in pixels. Lays out nothing yet.
  TextLayout(QString text, const QFont& font, int width);
  ~TextLayout();
  TextLayout(TextLayout&&) noexcept;
  TextLayout& operator=(TextLayout&&) noexcept;

  bool IsComplete() const { return complete_; }
  // Lays out further lines until line `line` is laid out or the text ends.
  void LayOutThroughLine(int line);
  // Lays out further lines until the line after the one holding `position`
  // is laid out or the text ends, so that CursorLine(position) is final.
  void LayOutThroughPosition(int position);
  // Lays out further lines, at least `characters` more of the text unless it
  // ends first. Returns IsComplete().
  bool LayOutMore(int characters);
  void LayOutAll();

  const QString& Text() const { return text_; }
  int Width() const { return width_; }
  // Pixels from the top of one line to the top of the next.
  int LineHeight() const { return line_height_; }
  // Of the lines laid out so far; never 0 once complete: an empty text has
  // one empty line.
  int LineCount() const { return static_cast<int>(lines_.size()); }
  int Height() const { return LineCount() * line_height_; }

  // The first character of `line` and the number of its characters; the line
  // break that ends a line is not among them.
  int LineStart(int line) const { return lines_[line].start; }
  int LineLength(int line) const { return lines_[line].length; }
  QString LineText(int line) const { return text_.mid(LineStart(line), LineLength(line)); }

  // The line on which a cursor at `position` (0 to the text's length) stands:
  // after a line break it is the next line. Of the lines laid out so far.
  int CursorLine(int position) const;

  // Draws line `line` in black with its top-left at (left, top), only its
  // characters before text position `end`. Draws nothing outside the line's
  // own band of LineHeight() pixels.
  void DrawLine(QPainter& painter, int line, int left, int top, int end = INT_MAX) const;

  // The box in which DrawLine(painter, line, left, top, end) differs from
  // DrawLine(painter, line, left, top, from), for from <= end: from a little
  // before the character at `from` (where a glyph may reach back) to the edge
  // at which DrawLine cuts the line off at `end`. Empty when the line has no
  // characters between the two. A typewriter step draws only this box again.
  QRect PrintedBox(int line, int left, int top, int from, int end) const;

  // Draws, with text row `first_row` at the painter's row `top`, every line
  // laid out so far that reaches into rows [first_row, first_row + rows),
  // only the characters before `end`.
  void DrawRows(QPainter& painter, int left, int top, int first_row, int rows, int end = INT_MAX) const;

 private:
  struct Line {
    int start;
    int length;
  };

  const QTextLayout& Shaped(int line) const;
  // Where DrawLine cuts line `line` off after `count` characters.
  int RightEdge(int line, int left, int count) const;
  // Lays out the next piece of the text: the rest of a paragraph that ends
  // within a piece's length, or else the lines that lie whole in the next
  // piece's length.
  void LayOutPiece();

  QString text_;
  QFont font_;
  int width_ = 0;
  int line_height_ = 1;
  std::vector<Line> lines_;
  int next_ = 0;  // where the next line to lay out starts
  bool complete_ = true;
  // The last line drawn, shaped: a typewriter draws the same line many times.
  mutable int shaped_line_ = -1;
  mutable std::unique_ptr<QTextLayout> shaped_;
};

// The width at which a MultiLineTextBox of `box_width` pixels wraps its
// lines, and where its text begins inside the box: what a message looked like
// to its writer.
struct TextBoxGeometry {
  int wrap_width;
  int inset;  // from the box's left and top edges to the text
};
TextBoxGeometry MultiLineTextBoxGeometry(int box_width, const QFont& font);

}  // namespace tegami
