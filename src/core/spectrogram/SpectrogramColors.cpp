#include "spectrogram/SpectrogramColors.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tk6200 {
namespace {

struct Stop {
  float at;
  float r, g, b;
};
constexpr std::array<Stop, 6> kStops{{{0.0f, 0, 0, 0},
                                      {0.25f, 20, 20, 150},
                                      {0.45f, 130, 30, 170},
                                      {0.65f, 220, 40, 40},
                                      {0.85f, 250, 210, 30},
                                      {1.0f, 255, 255, 255}}};

// Rounded half away from zero, as std::lround, without its call: in double the sum is
// exact for every float from 0 to 255.
uint32_t Channel(float value) {
  return static_cast<uint32_t>(static_cast<double>(std::clamp(value, 0.0f, 255.0f)) + 0.5);
}

uint32_t ColorAt(float position) {
  const float p = std::isnan(position) ? 0.0f : std::clamp(position, 0.0f, 1.0f);
  std::size_t i = 1;
  while (i + 1 < kStops.size() && p > kStops[i].at) ++i;
  const Stop& a = kStops[i - 1];
  const Stop& b = kStops[i];
  const float t = (p - a.at) / (b.at - a.at);
  return 0xFF000000u | Channel(a.r + (b.r - a.r) * t) << 16 | Channel(a.g + (b.g - a.g) * t) << 8 |
         Channel(a.b + (b.b - a.b) * t);
}

}  // namespace

uint32_t SpectrogramColor(float position) {
  return ColorAt(position);
}

float ScalePosition(const Spectrogram& picture, float levelDb) {
  const float range = picture.peakDb - picture.floorDb;
  if (!(range > 0)) return 0.0f;
  return std::clamp((levelDb - picture.floorDb) / range, 0.0f, 1.0f);
}

void SpectrogramRowPixels(const Spectrogram& picture, int row, uint32_t* pixels) {
  const float* levels = &picture.levels[std::size_t(row) * picture.width];
  for (int column = 0; column < picture.width; ++column)
    pixels[column] = ColorAt(ScalePosition(picture, levels[column]));
}

std::vector<uint32_t> SpectrogramPixels(const Spectrogram& picture) {
  std::vector<uint32_t> pixels(picture.levels.size());
  for (int row = 0; row < picture.height; ++row)
    SpectrogramRowPixels(picture, row, &pixels[std::size_t(row) * picture.width]);
  return pixels;
}

}  // namespace tk6200
