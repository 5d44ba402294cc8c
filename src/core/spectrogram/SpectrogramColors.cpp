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

uint32_t Channel(float value) {
  return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0f, 255.0f)));
}

}  // namespace

uint32_t SpectrogramColor(float position) {
  const float p = std::isnan(position) ? 0.0f : std::clamp(position, 0.0f, 1.0f);
  std::size_t i = 1;
  while (i + 1 < kStops.size() && p > kStops[i].at) ++i;
  const Stop& a = kStops[i - 1];
  const Stop& b = kStops[i];
  const float t = (p - a.at) / (b.at - a.at);
  return 0xFF000000u | Channel(a.r + (b.r - a.r) * t) << 16 | Channel(a.g + (b.g - a.g) * t) << 8 |
         Channel(a.b + (b.b - a.b) * t);
}

float ScalePosition(const Spectrogram& picture, float levelDb) {
  const float range = picture.peakDb - picture.floorDb;
  if (!(range > 0)) return 0.0f;
  return std::clamp((levelDb - picture.floorDb) / range, 0.0f, 1.0f);
}

std::vector<uint32_t> SpectrogramPixels(const Spectrogram& picture) {
  std::vector<uint32_t> pixels(picture.levels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = SpectrogramColor(ScalePosition(picture, picture.levels[i]));
  return pixels;
}

}  // namespace tk6200
