#pragma once

#include <QProxyStyle>

namespace tegami {

// Draws a frame's caption on its top border line, as the frames of the
// dialogs are laid out for: their controls start 240 twips below the frame's
// top edge, which Qt's own group box takes up with the caption above the
// border. Set on each Frame of a window (it does not reach the frame's
// children); the frame owns it.
class FrameStyle : public QProxyStyle {
  Q_OBJECT

 public:
  FrameStyle();

  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub_control,
                       const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override;
};

}  // namespace tegami
