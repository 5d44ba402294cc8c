#pragma once

#include <string>

#include "ChartFont.h"
#include "ChartLayout.h"
#include "spectrogram/Spectrogram.h"

namespace tk6200::cli {

// The chart as the bytes of a PNG file: white paper, the picture's cells in their colours
// from (kChartLeft, kChartTop) on, the layout's lines and texts in black. Drawn a row at a
// time into the encoder, so that no image of the whole chart is ever held. Texts are left
// out when `font` is null. Empty when the encoder fails.
std::string DrawChartPng(const Spectrogram& picture, const ChartLayout& layout, ChartFont* font);

}  // namespace tk6200::cli
