#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringView>
#include <QWidget>
#include <algorithm>

namespace tegami {

// A drawing surface that always keeps its picture in an image of its own
// size (in the screen's pixels) and paints that image, so a covered window shows again what was
// drawn. Printing and copying draw into the image and schedule a repaint.
class PictureBox : public QWidget {
  Q_OBJECT

 public:
  explicit PictureBox(QWidget* parent = nullptr);

  // Erases the image to `color`; later growth of the box is filled with it.
  // The print position is kept.
  void SetBackColor(const QColor& color);
  QColor BackColor() const { return back_color_; }

  // Where the next Print begins: the top-left of the text, in pixels.
  void SetPrintPosition(QPoint pixels) { print_position_ = pixels; }
  QPoint PrintPosition() const { return print_position_; }

  // Draws `text` with the box's font in black at the print position. Each
  // CR LF inside starts a new line at the left edge; any other character,
  // a lone CR or LF too, is drawn as it is. With `end_line` the position then
  // moves to the left edge one line lower, otherwise to just after the text.
  // What runs past the edges is cut off.
  void Print(const QString& text, bool end_line);

  // Repaints the box from its image now.
  void Refresh();

  // The image, sized to the box in the screen's pixels, with the screen's
  // device pixel ratio: a QPainter on it draws in the box's coordinates.
  QImage& Image();
  const QImage& Image() const;

  // Copies the whole image of `source` into this image with its top-left at
  // (x, y) pixels, replacing what was there and clipped to this image.
  void BlockCopy(const PictureBox& source, int x, int y);

  // BlockCopy and Refresh in one, without the repaint that BlockCopy would
  // schedule for later and that would wake the event loop once more: a
  // frame of a moving picture.
  void CopyAndRefresh(const PictureBox& source, int x, int y);

  void SetHeightTwips(int height);
  int HeightTwips() const;
  int WidthTwips() const;

  // What the box is to a screen reader: a picture (the default), or a
  // read-only multi-line text, the one given by SetAccessibleText.
  enum class ReaderRole { Picture, Text };
  void SetReaderRole(ReaderRole role) { reader_role_ = role; }
  ReaderRole GetReaderRole() const { return reader_role_; }

  // What a screen reader reads of the box, whose pictures it cannot read:
  // the first `length` characters of `text`, all of it when `length` is
  // negative; "\n" breaks its lines. A longer part of the same text is
  // announced as the characters added at the end, anything else as text
  // replaced. The box holds `text` itself and a length, so that a growing
  // display copies nothing at each step; `text` may refer to characters it
  // does not own (QString::fromRawData), which must then stay unchanged until
  // the next call.
  void SetAccessibleText(const QString& text, qsizetype length = -1);
  QStringView AccessibleText() const { return QStringView(accessible_text_).left(accessible_length_); }

  // The reader's caret in that text: at its end, following it as it grows,
  // until a reader moves it; a new text puts it at the end again.
  qsizetype AccessibleCaret() const {
    return accessible_caret_ < 0 ? accessible_length_ : std::min(accessible_caret_, accessible_length_);
  }
  void SetAccessibleCaret(qsizetype position);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // A hidden widget gets no resize event, so the image catches up with the
  // size whenever it is used.
  void FitImage() const;

  // BlockCopy's copy, without scheduling a repaint.
  void CopyPixels(const PictureBox& source, int x, int y);

  mutable QImage image_;
  QColor back_color_;
  QPoint print_position_;
  ReaderRole reader_role_ = ReaderRole::Picture;
  QString accessible_text_;
  qsizetype accessible_length_ = 0;
  qsizetype accessible_caret_ = -1;  // -1: at the end
};

}  // namespace tegami
