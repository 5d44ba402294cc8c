#pragma once

#include <string>
#include <vector>

#include "spectrogram/Spectrogram.h"

namespace tk6200::cli {

// Room around the spectrogram for the title and the axes, in pixels: the cells of the
// spectrogram are the image's pixels from (kChartLeft, kChartTop) on.
inline constexpr int kChartLeft = 64;
inline constexpr int kChartTop = 32;
inline constexpr int kChartRight = 24;
inline constexpr int kChartBottom = 44;

// A black line one pixel wide, vertical or horizontal, both ends included.
struct ChartLine {
  int x0, y0, x1, y1;
};

// One line of text in a box of the image, cut off at the box's edges.
struct ChartText {
  enum class Align { kLeft, kCenter, kRight };
  std::string text;  // UTF-8
  int x, y, width, height;
  Align align = Align::kCenter;
  bool middle = false;   // centred between the box's top and bottom, else at its top
  bool bold = false;     // the title's larger bold type, else the axes' small type
  bool upwards = false;  // turned a quarter left: reads from the bottom up, its top to the left
};

// Everything drawn around the cells: the frame, the marks and texts of both axes and the title.
struct ChartLayout {
  int width = 0;
  int height = 0;
  std::vector<ChartLine> lines;
  std::vector<ChartText> texts;
};

// The chart of a picture: time marks in ms below it, frequency marks in kHz left of it, the
// title above.
ChartLayout LayOutChart(const Spectrogram& picture, const std::string& title);

}  // namespace tk6200::cli
