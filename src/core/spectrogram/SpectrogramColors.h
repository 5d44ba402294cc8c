#pragma once

#include <cstdint>
#include <vector>

#include "spectrogram/Spectrogram.h"

namespace tk6200 {

// The colour of a level between the picture's floor (0) and its peak (1), as 0xAARRGGBB:
// black, blue, purple, red, yellow, white, each brighter than the one before.
uint32_t SpectrogramColor(float position);

// Where a level lies on the picture's scale, 0 to 1; a silent picture is all 0.
float ScalePosition(const Spectrogram& picture, float levelDb);

// One row of the picture's cells as 0xAARRGGBB pixels, picture.width of them.
void SpectrogramRowPixels(const Spectrogram& picture, int row, uint32_t* pixels);

// The picture's cells as 0xAARRGGBB pixels, row by row from the top.
std::vector<uint32_t> SpectrogramPixels(const Spectrogram& picture);

}  // namespace tk6200
