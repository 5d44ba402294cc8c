/*
 * Converts dialog template measures into pixels from two numbers taken from a font, its average
 * character width and its height, with MulDiv() doing the rounding for both axes.
 */
#include "gui/controls/DialogUnits.h"

#include <QApplication>
#include <QFontMetrics>
#include <cstdint>

namespace tk6200::controls {

QFont DialogFont() {
  QFont font = QApplication::font();
  font.setPointSize(8);
  return font;
}

DialogUnits::DialogUnits(const QFont& font) {
  QFontMetrics metrics(font);
  // The average width as the dialog manager measures it: the 52 letters, rounded.
  int advance = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Halves after dividing by 26, which rounds advance / 52: 338 gives (13 + 1) / 2 = 7, where 6.5
  // was exact.
  averageWidth_ = (advance / 26 + 1) / 2;
  height_ = metrics.height();
  if (averageWidth_ < 1) averageWidth_ = 1;
  if (height_ < 1) height_ = 1;
}

int MulDiv(int value, int numerator, int denominator) {
  int64_t product = static_cast<int64_t>(value) * numerator;
  int64_t half = denominator / 2;
  // Division truncates towards zero, so half the denominator is added away from zero first: 7 * 6
  // / 4 becomes (42 + 2) / 4 = 11, and -7 gives -11. The denominator must be positive.
  int64_t result = product >= 0 ? (product + half) / denominator : (product - half) / denominator;
  return static_cast<int>(result);
}

int DialogUnits::X(int units) const {
  return MulDiv(units, averageWidth_, 4);
}
int DialogUnits::Y(int units) const {
  return MulDiv(units, height_, 8);
}

QRect DialogUnits::ToPixels(int x, int y, int width, int height) const {
  return QRect(X(x), Y(y), X(width), Y(height));
}

QSize DialogUnits::ToPixels(int width, int height) const {
  return QSize(X(width), Y(height));
}

}  // namespace tk6200::controls
