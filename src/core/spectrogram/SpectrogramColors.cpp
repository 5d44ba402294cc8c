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
[[gnu::always_inline]] inline uint32_t Channel(float value) {
  const float inRange = std::min(std::max(0.0f, value), 255.0f);
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<double>(inRange) + 0.5));
}

// Without a branch that depends on the level, so that a row of cells becomes vector code:
// levels are noise to a branch predictor. NaN counts as 0 (std::max gives its first
// argument when the two are unordered).
[[gnu::always_inline]] inline uint32_t ColorAt(float position) {
  const float p = std::min(std::max(0.0f, position), 1.0f);
  // The stops before and after p.
  float at = kStops[0].at, r = kStops[0].r, g = kStops[0].g, b = kStops[0].b;
  float nextAt = kStops[1].at, nextR = kStops[1].r, nextG = kStops[1].g, nextB = kStops[1].b;
  auto passed = [&](std::size_t i) {
    const bool past = p > kStops[i].at;
    at = past ? kStops[i].at : at;
    r = past ? kStops[i].r : r;
    g = past ? kStops[i].g : g;
    b = past ? kStops[i].b : b;
    nextAt = past ? kStops[i + 1].at : nextAt;
    nextR = past ? kStops[i + 1].r : nextR;
    nextG = past ? kStops[i + 1].g : nextG;
    nextB = past ? kStops[i + 1].b : nextB;
  };
  static_assert(kStops.size() == 6);
  passed(1), passed(2), passed(3), passed(4);
  const float t = (p - at) / (nextAt - at);
  return 0xFF000000u | Channel(r + (nextR - r) * t) << 16 | Channel(g + (nextG - g) * t) << 8 |
         Channel(b + (nextB - b) * t);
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
  const int width = picture.width;  // read once: the pixels' stores might reach it
  const float* levels = &picture.levels[std::size_t(row) * width];
  const float floor = picture.floorDb, range = picture.peakDb - picture.floorDb;
  if (!(range > 0)) {
    std::fill_n(pixels, width, ColorAt(0.0f));
    return;
  }
  // ScalePosition, in a form the compiler turns into vector code.
  for (int column = 0; column < width; ++column)
    pixels[column] = ColorAt(std::min(std::max(0.0f, (levels[column] - floor) / range), 1.0f));
}

std::vector<uint32_t> SpectrogramPixels(const Spectrogram& picture) {
  std::vector<uint32_t> pixels(picture.levels.size());
  for (int row = 0; row < picture.height; ++row)
    SpectrogramRowPixels(picture, row, &pixels[std::size_t(row) * picture.width]);
  return pixels;
}

}  // namespace tk6200
