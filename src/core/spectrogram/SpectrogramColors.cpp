/*
 * Maps decibel levels to steps of a scale between a picture's floor and peak, and the steps to
 * colours. The colour of each step is worked out at compile time from a few stops, so drawing a
 * picture only looks colours up. A whole picture is built row by row: a row's cells become steps
 * first, and each step then indexes the table.
 */
#include "spectrogram/SpectrogramColors.h"

#include <algorithm>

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

// Rounded half up, for the non-negative channels of the table below.
constexpr uint32_t Channel(float value) {
  return static_cast<uint32_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
}

// A position exactly on an inner stop stays in the segment that ends there, where t is 1 and gives
// that stop's own colour. For 0.35 the segment runs from 0.25 to 0.45, t is about 0.5 and the
// colour about (75, 25, 160).
constexpr uint32_t Interpolated(float position) {
  std::size_t segment = 1;
  while (segment + 1 < kStops.size() && position > kStops[segment].at) ++segment;
  const Stop& from = kStops[segment - 1];
  const Stop& to = kStops[segment];
  const float t = (position - from.at) / (to.at - from.at);
  return 0xFF000000u | Channel(from.r + (to.r - from.r) * t) << 16 |
         Channel(from.g + (to.g - from.g) * t) << 8 | Channel(from.b + (to.b - from.b) * t);
}

constexpr std::array<uint32_t, kSpectrogramLevels> MakeLevelColors() {
  std::array<uint32_t, kSpectrogramLevels> colors{};
  for (int level = 0; level < kSpectrogramLevels; ++level)
    colors[std::size_t(level)] = Interpolated(static_cast<float>(level) / (kSpectrogramLevels - 1));
  return colors;
}

constexpr std::array<uint32_t, kSpectrogramLevels> kLevelColors = MakeLevelColors();
static_assert(kLevelColors.front() == 0xFF000000u && kLevelColors.back() == 0xFFFFFFFFu);

}  // namespace

const std::array<uint32_t, kSpectrogramLevels>& SpectrogramLevelColors() {
  return kLevelColors;
}

int SpectrogramLevel(float position) {
  // NaN counts as 0: std::max gives its first argument when the two are unordered.
  const float step = std::min(std::max(0.0f, position), 1.0f) * (kSpectrogramLevels - 1);
  // Adding 0.5 before the cast rounds to the nearest step: position 0.5 gives 111.5, which becomes
  // 112.
  return static_cast<int>(step + 0.5f);
}

uint32_t SpectrogramColor(float position) {
  return kLevelColors[std::size_t(SpectrogramLevel(position))];
}

float ScalePosition(const Spectrogram& picture, float levelDb) {
  const float range = picture.peakDb - picture.floorDb;
  // A peak equal to the floor, as in a silent picture, would divide by zero; the negated test also
  // catches a NaN range.
  if (!(range > 0)) return 0.0f;
  return std::clamp((levelDb - picture.floorDb) / range, 0.0f, 1.0f);
}

void SpectrogramRowLevels(const Spectrogram& picture, int row, uint8_t* levels) {
  const int width = picture.width;  // read once: the stores might reach it
  const float* cells = &picture.levels[std::size_t(row) * width];
  const float floor = picture.floorDb, range = picture.peakDb - picture.floorDb;
  if (!(range > 0)) {
    std::fill_n(levels, width, uint8_t{0});
    return;
  }
  // SpectrogramLevel(ScalePosition(...)), the same operations in a form the compiler turns
  // into vector code.
  for (int column = 0; column < width; ++column) {
    const float position = std::min(std::max(0.0f, (cells[column] - floor) / range), 1.0f);
    // The highest step is 223, so it fits in a byte.
    levels[column] =
        static_cast<uint8_t>(static_cast<int>(position * (kSpectrogramLevels - 1) + 0.5f));
  }
}

void SpectrogramRowPixels(const Spectrogram& picture, int row, uint32_t* pixels) {
  std::vector<uint8_t> levels(static_cast<std::size_t>(picture.width));
  SpectrogramRowLevels(picture, row, levels.data());
  for (std::size_t column = 0; column < levels.size(); ++column)
    pixels[column] = kLevelColors[levels[column]];
}

std::vector<uint32_t> SpectrogramPixels(const Spectrogram& picture) {
  std::vector<uint32_t> pixels(picture.levels.size());
  // The rows fit only if levels holds width * height cells, since pixels takes its size from it.
  for (int row = 0; row < picture.height; ++row)
    SpectrogramRowPixels(picture, row, &pixels[std::size_t(row) * picture.width]);
  return pixels;
}

}  // namespace tk6200
