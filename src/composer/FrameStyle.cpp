/*
 * Moves a captioned group box's border up so that it runs through the middle of the caption, and
 * draws both itself. The geometry is worked out in subControlRect, and drawComplexControl asks it
 * for the same rectangles, so layout and painting agree. Other controls, and group boxes with an
 * empty caption, go to the base style unchanged.
 */
#include "composer/FrameStyle.h"

#include <QApplication>
#include <QPainter>
#include <QRegion>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>

namespace tegami {
namespace {

// Space left free on each side of the caption where the border line is cut.
constexpr int kCaptionGap = 2;
// The caption's distance from the frame's left edge.
constexpr int kCaptionIndent = 6;

}  // namespace

// A fresh style of the application's kind, since QProxyStyle takes ownership of its base and must
// not be handed the application's own style object.
FrameStyle::FrameStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

QRect FrameStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub_control,
                                 const QWidget* widget) const {
  if (control != CC_GroupBox) return QProxyStyle::subControlRect(control, option, sub_control, widget);
  const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  if (box == nullptr || box->text.isEmpty()) return QProxyStyle::subControlRect(control, option, sub_control, widget);

  const QFontMetrics metrics = box->fontMetrics;
  const QRect caption(box->rect.left() + kCaptionIndent + kCaptionGap, box->rect.top(),
                      metrics.horizontalAdvance(box->text) + 1, metrics.height());
  switch (sub_control) {
    case SC_GroupBoxLabel:
      return caption;
    case SC_GroupBoxFrame:
      // With a caption 12 pixels high the border's top edge lies 6 pixels down, level with the
      // caption's middle, and the contents start at 12.
      return box->rect.adjusted(0, metrics.height() / 2, 0, 0);
    case SC_GroupBoxContents:
      return box->rect.adjusted(1, metrics.height(), -1, -1);
    default:
      return QProxyStyle::subControlRect(control, option, sub_control, widget);
  }
}

void FrameStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const {
  const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  if (control != CC_GroupBox || box == nullptr || box->text.isEmpty()) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  const QRect caption = subControlRect(CC_GroupBox, option, SC_GroupBoxLabel, widget);
  const QRect frame = subControlRect(CC_GroupBox, option, SC_GroupBoxFrame, widget);

  // The border line, drawn here because the base styles put it below the
  // caption whatever SC_GroupBoxFrame says; cut where the caption stands.
  painter->save();
  // Clipping leaves the gap without painting over the background: the line stops 6 pixels from the
  // left edge and resumes 2 pixels after the caption.
  painter->setClipRegion(QRegion(box->rect) - QRegion(caption.adjusted(-kCaptionGap, 0, kCaptionGap, 0)));
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(box->palette.color(QPalette::Window).darker(150));
  painter->setBrush(Qt::NoBrush);
  // The half-pixel inset centres the one-pixel pen on whole pixels; on the edge itself,
  // antialiasing would smear the line over two.
  painter->drawRoundedRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
  // Lifts the clip before the caption is drawn, as the clip excludes exactly that area.
  painter->restore();

  drawItemText(painter, caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextHideMnemonic, box->palette,
               (box->state & State_Enabled) != 0, box->text, QPalette::WindowText);
}

}  // namespace tegami
