/*
 * Keeps a drawing in an off-screen image, paints the widget from it, and hands a screen reader the
 * text its owner supplies. Printing, erasing and copying first call FitImage(), so the image
 * matches the box's size and pixel ratio before it is touched, and then schedule or force a
 * repaint; paintEvent() only transfers pixels. The reader's text and caret are separate state:
 * SetAccessibleText() and SetAccessibleCaret() store them and send events, and
 * PictureBoxAccessible reads them back from the box whenever it is asked.
 */
#include "platform/PictureBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "platform/Twips.h"

namespace tegami {
namespace {

// A picture box as a screen reader sees it: a picture, or a read-only
// multi-line text, the one its owner gave with SetAccessibleText, which a
// reader can speak, walk by character, word or line, and follow with its
// caret.
class PictureBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit PictureBoxAccessible(PictureBox* box) : QAccessibleWidget(box, QAccessible::Graphic) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast comes before the conversion to void*, because the second base class lies at another
    // address than the object's start.
    if (type == QAccessible::TextInterface && IsText()) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  // Worked out at each call, since the owner may change the reader role after this object was
  // made.
  QAccessible::Role role() const override { return IsText() ? QAccessible::EditableText : QAccessible::Graphic; }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (IsText()) {
      state.readOnly = true;
      state.multiLine = true;
    }
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value && IsText()) return Shown().toString();
    return QAccessibleWidget::text(kind);
  }

  QString text(int start, int end) const override {
    const QStringView shown = Shown();
    // Out-of-range offsets are pulled in. With 10 characters, (-3, 4) gives the first four, (8,
    // 50) the last two, (6, 2) nothing, and a negative end means up to the last character.
    start = std::clamp(start, 0, static_cast<int>(shown.size()));
    end = end < 0 ? static_cast<int>(shown.size()) : std::clamp(end, start, static_cast<int>(shown.size()));
    return shown.mid(start, end - start).toString();
  }
  int characterCount() const override { return static_cast<int>(Shown().size()); }
  int cursorPosition() const override { return static_cast<int>(Box()->AccessibleCaret()); }
  void setCursorPosition(int position) override { Box()->SetAccessibleCaret(position); }
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  // Where each character was drawn is the owner's business; a reader does
  // without it.
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  // The whole text is reported as a single run without attributes.
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  PictureBox* Box() const { return static_cast<PictureBox*>(widget()); }
  bool IsText() const { return Box()->GetReaderRole() == PictureBox::ReaderRole::Text; }
  QStringView Shown() const { return Box()->AccessibleText(); }
};

QAccessibleInterface* PictureBoxAccessibleFactory(const QString& class_name, QObject* object) {
  if (class_name != QLatin1String(PictureBox::staticMetaObject.className())) return nullptr;
  auto* box = qobject_cast<PictureBox*>(object);
  return box != nullptr ? new PictureBoxAccessible(box) : nullptr;
}

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent), back_color_(palette().color(QPalette::Window)) {
  // paintEvent() covers its whole area from the image, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  [[maybe_unused]] static const bool factory_installed = [] {
    QAccessible::installFactory(&PictureBoxAccessibleFactory);
    return true;
  }();
}

void PictureBox::SetAccessibleText(const QString& text, qsizetype length) {
  // A length beyond the text is cut to it: 20 for a text of 8 characters shows 8.
  const qsizetype shown = length < 0 ? text.size() : std::min(length, text.size());
  const QStringView before = QStringView(accessible_text_).left(accessible_length_);
  // A display that grows hands over the same text each time: no comparison.
  const bool same_text = text.constData() == accessible_text_.constData() && text.size() == accessible_text_.size();
  const bool keeps_start = same_text || QStringView(text).left(accessible_length_) == before;
  if (keeps_start && shown == accessible_length_) return;
  const qsizetype from = accessible_length_;
  // Going from "ab" to "abcd" is growth from 2 and announces "cd"; going from "abcd" to "ab", or
  // to "xbcd", is a replacement.
  const bool grows = keeps_start && shown > from;
  const bool announce = QAccessible::isActive();
  // Copied now, because `before` only views the old text, which the assignment below lets go.
  const QString replaced = announce && !grows ? before.toString() : QString();
  accessible_text_ = text;
  accessible_length_ = shown;
  // Growth leaves a caret that the reader has placed where it is.
  if (!grows) accessible_caret_ = -1;
  if (!announce) return;
  if (grows) {
    QAccessibleTextInsertEvent added(this, static_cast<int>(from), text.mid(from, shown - from));
    QAccessible::updateAccessibility(&added);
  } else {
    QAccessibleTextUpdateEvent changed(this, 0, replaced, AccessibleText().toString());
    QAccessible::updateAccessibility(&changed);
  }
  // Only a caret that follows the end has moved here, so only then is the reader told.
  if (accessible_caret_ < 0) {
    QAccessibleTextCursorEvent caret(this, static_cast<int>(accessible_length_));
    QAccessible::updateAccessibility(&caret);
  }
}

void PictureBox::SetAccessibleCaret(qsizetype position) {
  // The position may equal the length, just after the last character. Even there the caret no
  // longer follows growth, because only -1 does that.
  accessible_caret_ = std::clamp<qsizetype>(position, 0, accessible_length_);
  if (!QAccessible::isActive()) return;
  QAccessibleTextCursorEvent caret(this, static_cast<int>(accessible_caret_));
  QAccessible::updateAccessibility(&caret);
}

// Const, with a mutable image_, because reading the image of a const box must bring it up to size
// too.
void PictureBox::FitImage() const {
  // The image has the screen's pixels, so that text stays sharp on a
  // high-density screen; its device pixel ratio lets everyone draw on it in
  // the box's own coordinates.
  const qreal ratio = devicePixelRatioF();
  // At least 1 by 1, since an image without pixels cannot be painted on. A box of 101 by 50 at
  // ratio 1.5 gets 152 by 75 pixels.
  const QSize wanted = (QSizeF(std::max(width(), 1), std::max(height(), 1)) * ratio).toSize();
  if (image_.size() == wanted && image_.devicePixelRatio() == ratio) return;
  QImage grown(wanted, QImage::Format_RGB32);
  grown.setDevicePixelRatio(ratio);
  grown.fill(back_color_);
  // The old picture stays at the top left: a larger box shows the back color beyond it, a smaller
  // one cuts it off for good.
  if (!image_.isNull()) {
    QPainter painter(&grown);
    painter.drawImage(QPointF(0, 0), image_);
  }
  image_ = std::move(grown);
}

void PictureBox::SetBackColor(const QColor& color) {
  back_color_ = color;
  FitImage();
  image_.fill(color);
  update();
}

void PictureBox::Print(const QString& text, bool end_line) {
  // Must come before the painter opens, as it may replace the image the painter draws on.
  FitImage();
  QPainter painter(&image_);
  painter.setFont(font());
  painter.setPen(Qt::black);
  const QFontMetrics metrics(font());
  int from = 0;
  // One pass for each line. With "ab\r\ncd" at (10, 0) and a line spacing of 12, "ab" is drawn at
  // x 10, the position becomes (0, 12), and "cd" is drawn there and moves x on by its width.
  for (;;) {
    const auto at = text.indexOf(QStringLiteral("\r\n"), from);
    const QString piece = text.mid(from, at < 0 ? -1 : at - from);
    if (!piece.isEmpty()) {
      // drawText() wants the baseline, while the print position is the top of the text.
      painter.drawText(print_position_.x(), print_position_.y() + metrics.ascent(), piece);
    }
    if (at < 0) {
      print_position_.rx() += metrics.horizontalAdvance(piece);
      break;
    }
    print_position_ = QPoint(0, print_position_.y() + metrics.lineSpacing());
    from = static_cast<int>(at) + 2;
  }
  // A text that itself ends in CR LF thus moves down two lines.
  if (end_line) print_position_ = QPoint(0, print_position_.y() + metrics.lineSpacing());
  painter.end();
  update();
}

void PictureBox::Refresh() { repaint(); }

QImage& PictureBox::Image() {
  FitImage();
  return image_;
}

const QImage& PictureBox::Image() const {
  FitImage();
  return image_;
}

void PictureBox::BlockCopy(const PictureBox& source, int x, int y) {
  CopyPixels(source, x, y);
  update();
}

void PictureBox::CopyAndRefresh(const PictureBox& source, int x, int y) {
  CopyPixels(source, x, y);
  repaint();
}

void PictureBox::CopyPixels(const PictureBox& source, int x, int y) {
  FitImage();
  const QImage& from = source.Image();
  if (from.format() == image_.format() && from.devicePixelRatio() == image_.devicePixelRatio()) {
    // The same pixels on both sides: row by row, without a painter, which a
    // staff roll's every frame would otherwise set up anew, and from row
    // pointers taken once (each scanLine() call checks the image's sharing).
    const qreal ratio = image_.devicePixelRatio();
    // x and y are in box coordinates: at ratio 2, x 10 is image column 20.
    const QPoint at = (QPointF(x, y) * ratio).toPoint();
    // At ratio 1, a source 100 wide copied to x -30 of a box 200 wide leaves a target from 0, 70
    // wide, and reading starts at source column 0 - (-30) = 30.
    const QRect target = QRect(at, from.size()).intersected(image_.rect());
    if (target.isEmpty()) return;
    const qsizetype pixel_bytes = image_.depth() / 8;
    const qsizetype row_bytes = qsizetype{target.width()} * pixel_bytes;
    const qsizetype to_stride = image_.bytesPerLine(), from_stride = from.bytesPerLine();
    uchar* to_row = image_.bits() + qsizetype{target.top()} * to_stride + qsizetype{target.left()} * pixel_bytes;
    const uchar* from_row = from.constBits() + qsizetype{target.top() - at.y()} * from_stride +
                            qsizetype{target.left() - at.x()} * pixel_bytes;
    // bottom() is the last row inside the rectangle, hence the <=.
    for (int row = target.top(); row <= target.bottom(); ++row) {
      std::memcpy(to_row, from_row, static_cast<std::size_t>(row_bytes));
      to_row += to_stride;
      from_row += from_stride;
    }
    return;
  }
  QPainter painter(&image_);
  // Source mode overwrites the pixels instead of blending with them.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(x, y, from);
  painter.end();
}

// Only the widget changes here; the image follows at its next use, through FitImage().
void PictureBox::SetHeightTwips(int height) { resize(width(), TwipsToPixels(height)); }

int PictureBox::HeightTwips() const { return PixelsToTwips(height()); }

int PictureBox::WidthTwips() const { return PixelsToTwips(width()); }

void PictureBox::paintEvent(QPaintEvent* event) {
  FitImage();
  QPainter painter(this);
  const QRectF area(event->rect());
  const qreal ratio = image_.devicePixelRatio();
  // The target is in box coordinates, the source in image pixels: at ratio 2, a 20 by 20 area at
  // (10, 5) is read as 40 by 40 from (20, 10).
  painter.drawImage(area, image_, QRectF(area.topLeft() * ratio, area.size() * ratio));
}

}  // namespace tegami
