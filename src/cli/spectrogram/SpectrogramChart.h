#pragma once

#include <QImage>
#include <QString>

#include "spectrogram/Spectrogram.h"

namespace tk6200::cli {

// Room around the spectrogram for the title and the axes, in pixels: the cells of the
// spectrogram are the image's pixels from (kChartLeft, kChartTop) on.
inline constexpr int kChartLeft = 64;
inline constexpr int kChartTop = 32;
inline constexpr int kChartRight = 24;
inline constexpr int kChartBottom = 44;

// The spectrogram with a time axis in ms, a frequency axis in kHz and the title above.
QImage DrawSpectrogramChart(const Spectrogram& picture, const QString& title);

// A tidy step for about `marks` marks over `span`: 1, 2 or 5 times a power of ten.
double AxisStep(double span, int marks);

}  // namespace tk6200::cli
