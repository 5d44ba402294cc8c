#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "spectrogram/Spectrogram.h"

namespace tk6200 {

// The picture's scale in steps from its floor (0) to its peak (kSpectrogramLevels - 1):
// fine enough that no band shows, few enough for an indexed PNG with room for greys.
inline constexpr int kSpectrogramLevels = 224;

// The colour of each step as 0xAARRGGBB: black, blue, purple, red, yellow, white, each
// brighter than the one before.
const std::array<uint32_t, kSpectrogramLevels>& SpectrogramLevelColors();

// The step of a position on the scale, 0 (floor) to 1 (peak).
int SpectrogramLevel(float position);

// The colour of a position on the scale, 0 to 1.
uint32_t SpectrogramColor(float position);

// Where a level lies on the picture's scale, 0 to 1; a silent picture is all 0.
float ScalePosition(const Spectrogram& picture, float levelDb);

// One row of the picture's cells as steps of the scale, picture.width of them.
void SpectrogramRowLevels(const Spectrogram& picture, int row, uint8_t* levels);

// One row of the picture's cells as 0xAARRGGBB pixels, picture.width of them.
void SpectrogramRowPixels(const Spectrogram& picture, int row, uint32_t* pixels);

// The picture's cells as 0xAARRGGBB pixels, row by row from the top.
std::vector<uint32_t> SpectrogramPixels(const Spectrogram& picture);

}  // namespace tk6200
