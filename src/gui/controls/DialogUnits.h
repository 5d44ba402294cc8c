#pragma once

#include <QFont>
#include <QRect>

namespace tk6200::controls {

// The font every dialog uses: the application font at 8 points.
QFont DialogFont();

// Converts the dialog units of a dialog template into pixels for a font, the way the
// dialog manager does: horizontal units are quarters of the font's average character
// width, vertical units eighths of its height.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  DialogUnits(int averageWidth, int height) : averageWidth_(averageWidth), height_(height) {}

  int AverageWidth() const { return averageWidth_; }
  int Height() const { return height_; }

  int X(int units) const;
  int Y(int units) const;
  QRect ToPixels(int x, int y, int width, int height) const;
  QSize ToPixels(int width, int height) const;

 private:
  int averageWidth_;
  int height_;
};

// Rounds value * numerator / denominator to the nearest integer, halves away from zero.
int MulDiv(int value, int numerator, int denominator);

}  // namespace tk6200::controls
