/*
 * Rounds each value by itself: left 8 and width 8 give 1 pixel each.
 */
#include "platform/Twips.h"

#include <QWidget>

namespace tegami {

void PlaceTwips(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

}  // namespace tegami
