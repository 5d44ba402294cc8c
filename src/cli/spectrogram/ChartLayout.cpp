/*
 * Works out where the frame, the axis marks and the texts of a chart go, and returns them as lists
 * without drawing anything. LayOutChart sizes the image around the cells, then sets marks at
 * multiples of the step AxisStep picks, labelled by NumberText. Coordinates are pixels of the
 * whole image, y growing downwards.
 */
#include "ChartLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "spectrogram/AxisStep.h"

namespace tk6200::cli {
namespace {

// A step of 0.05 has -log10 of about 1.301, so two decimals. The 1e-9 keeps a rounding error on an
// exact power, such as 0.01, from adding a decimal.
std::string NumberText(double value, double step) {
  // As many decimals as the step needs: 0.5 ms steps show one, 100 ms steps none.
  const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

ChartLayout LayOutChart(const Spectrogram& picture, const std::string& title) {
  const int width = picture.width, height = picture.height;
  ChartLayout chart;
  chart.width = kChartLeft + width + kChartRight;
  chart.height = kChartTop + height + kChartBottom;
  using Align = ChartText::Align;

  // The frame just outside the cells.
  const int left = kChartLeft - 1, right = kChartLeft + width;
  const int top = kChartTop - 1, bottom = kChartTop + height;
  chart.lines.push_back({left, top, right, top});
  chart.lines.push_back({left, bottom, right, bottom});
  chart.lines.push_back({left, top, left, bottom});
  chart.lines.push_back({right, top, right, bottom});

  // Time marks in ms below the picture.
  const double startMs = picture.startSeconds * 1000, endMs = picture.endSeconds * 1000;
  const double timeStep = AxisStep(endMs - startMs, std::max(1, width / 90));
  // Starts at the first multiple of the step inside the range: from 130 ms with steps of 50,
  // ceil(2.6) * 50 = 150. The 1e-9 keeps a mark at the very end when the additions drift slightly
  // above it.
  for (double ms = std::ceil(startMs / timeStep) * timeStep; ms <= endMs + 1e-9; ms += timeStep) {
    const int x = kChartLeft +
                  static_cast<int>(std::lround((ms - startMs) / (endMs - startMs) * (width - 1)));
    chart.lines.push_back({x, bottom, x, bottom + 4});
    chart.texts.push_back({NumberText(ms, timeStep), x - 40, bottom + 5, 80, 14});
  }
  chart.texts.push_back({"Time (ms)", kChartLeft, bottom + 22, width, 16});

  // Frequency marks in kHz left of the picture.
  const double lowKhz = picture.minHz / 1000, highKhz = picture.maxHz / 1000;
  const double frequencyStep = AxisStep(highKhz - lowKhz, std::max(1, height / 50));
  for (double khz = std::ceil(lowKhz / frequencyStep) * frequencyStep; khz <= highKhz + 1e-9;
       khz += frequencyStep) {
    // Row 0 shows the highest frequency, so the distance is taken from highKhz; height - 1 puts
    // lowKhz on the last row.
    const int y = kChartTop + static_cast<int>(
                                  std::lround((highKhz - khz) / (highKhz - lowKhz) * (height - 1)));
    chart.lines.push_back({kChartLeft - 5, y, kChartLeft - 1, y});
    chart.texts.push_back(
        {NumberText(khz, frequencyStep), 0, y - 7, kChartLeft - 22, 14, Align::kRight, true});
  }
  // For upward text the box's height is the length of the line and its width of 16 the room across
  // it.
  chart.texts.push_back(
      {"Frequency (kHz)", 4, kChartTop, 16, height, Align::kCenter, false, false, true});

  chart.texts.push_back({title, kChartLeft, 6, width, 20, Align::kLeft, true, true});
  return chart;
}

}  // namespace tk6200::cli
