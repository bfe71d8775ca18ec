#pragma once

class QWidget;

namespace tegami {

// Window positions and sizes are given in twips; Qt works in logical pixels,
// which it scales itself on dense screens, so 15 twips are one pixel here.
inline constexpr int kTwipsPerPixel = 15;

// Rounded to the nearest pixel, halves away from zero.
constexpr int TwipsToPixels(int twips) {
  return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                    : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

constexpr int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

// Sets the widget's geometry relative to its parent, all four values in twips.
void PlaceTwips(QWidget* widget, int left, int top, int width, int height);

}  // namespace tegami
