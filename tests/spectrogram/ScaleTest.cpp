// The picture's scale: levels in dB, the automatic floor, the colours of the steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "SyntheticWave.h"
#include "spectrogram/ByteSource.h"
#include "spectrogram/Decibels.h"
#include "spectrogram/NthSmallest.h"
#include "spectrogram/Spectrogram.h"
#include "spectrogram/SpectrogramColors.h"

namespace tk6200 {
namespace {

TEST(SpectrogramScale, DecibelsAgreeWithLog10) {
  double worst = 0;
  float worstAt = 0;
  // Every binade from far below the picture's floor to far above full scale, finely.
  for (float power = 1e-25f; power < 1e25f; power *= 1.0003f) {
    const double error = std::abs(Decibels(power) - 10 * std::log10(double(power)));
    if (error > worst) worst = error, worstAt = power;
  }
  EXPECT_LT(worst, 1e-4) << "at " << worstAt;
  EXPECT_EQ(Decibels(1.0f), 0.0f);  // a full-scale sine
  // No power at all, and the smallest ones, lie far below any floor and are not NaN.
  for (float power : {0.0f, std::numeric_limits<float>::denorm_min(), 1e-40f})
    EXPECT_LT(Decibels(power), -300.0f) << power;
}

TEST(SpectrogramScale, ToDecibelsConvertsEveryCellAndFindsTheLoudest) {
  // Lengths around the eight lanes of the loop and its tail.
  for (std::size_t length : {0, 1, 7, 8, 9, 16, 23, 801}) {
    std::vector<float> cells(length);
    for (std::size_t i = 0; i < length; ++i) cells[i] = (i % 3 == 0) ? 0.0f : float(i) * 1e-3f;
    const std::vector<float> powers = cells;
    const float loudest = ToDecibels(cells, 2.0f, -200.0f);
    float expected = -200.0f;
    for (std::size_t i = 0; i < length; ++i) {
      const float want =
          powers[i] > 0 ? std::max(float(10 * std::log10(2.0 * powers[i])), -200.0f) : -200.0f;
      ASSERT_NEAR(cells[i], want, 1e-4) << "cell " << i << " of " << length;
      expected = std::max(expected, cells[i]);
    }
    EXPECT_EQ(loudest, expected) << length;
  }
}

// Pictures of the size the program draws: each must agree with a sort.
TEST(SpectrogramScale, NthSmallestOfLargePicturesAgreesWithNthElement) {
  constexpr std::size_t kCells = 800 * 513;
  std::mt19937 random(27);
  std::exponential_distribution<float> noise(1.0f);
  auto levels = [&](float scale) { return 10 * std::log10(noise(random) * scale); };
  struct Case {
    const char* name;
    std::vector<float> values;
  };
  std::vector<Case> cases;
  {
    std::vector<float> v(kCells);
    for (float& x : v) x = levels(1e-6f);
    cases.push_back({"noise", v});
    std::sort(v.begin(), v.end());
    cases.push_back({"rising", v});
    std::reverse(v.begin(), v.end());
    cases.push_back({"falling", v});
  }
  {
    // A recording silent for its first half: the floor is the silence's level.
    std::vector<float> v(kCells, -200.0f);
    for (std::size_t i = 0; i < kCells; ++i)
      if (i % 800 >= 400) v[i] = levels(1e-6f);
    cases.push_back({"half silent", v});
  }
  {
    // A loud tone in a few rows over quiet noise, and only two levels.
    std::vector<float> v(kCells), two(kCells);
    for (std::size_t i = 0; i < kCells; ++i) {
      v[i] = (i / 800) % 64 == 5 ? levels(1.0f) : levels(1e-8f);
      two[i] = i % 5 == 0 ? -90.0f : -20.0f;
    }
    cases.push_back({"tone", v});
    cases.push_back({"two levels", two});
  }
  cases.push_back({"all equal", std::vector<float>(kCells, -42.5f)});
  for (const Case& c : cases)
    for (double quantile : {0.0, 0.001, 0.2, 0.5, 0.97, 1.0}) {
      const auto n = static_cast<std::size_t>(quantile * double(c.values.size() - 1));
      std::vector<float> sorted = c.values;
      std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(n), sorted.end());
      EXPECT_EQ(NthSmallest(c.values, n), sorted[n])
          << c.name << ", " << c.values.size() << " values, n " << n;
    }
}

// A large picture's floor comes from a sample of its cells; it must lie where the quietest
// fifth of all of them ends, whatever the width (which the sample's stride must not follow).
TEST(SpectrogramScale, FloorIsWhereTheQuietestFifthOfAllCellsEnds) {
  // Calls of 5 ms every 100 ms over faint noise, a second of them.
  auto field = [](unsigned, double t) {
    const auto index = static_cast<uint32_t>(std::lround(t * 384000));
    const double noise = double((index * 2654435761u) >> 16) / 32768.0 - 1.0;
    const double call = std::fmod(t, 0.1) < 0.005 ? test::Tone(45000)(0, t) : 0.0;
    return 0.01 * noise + call;
  };
  const auto wave = test::MakeWave({384000, 16, 1, 1.0}, field);
  MemoryByteSource source(wave.data(), wave.size());
  for (int width : {800, 1024, 999}) {
    SpectrogramResult result = ComputeSpectrogram(source, "field", {.width = width, .height = 513});
    ASSERT_TRUE(result.ok) << result.message;
    const Spectrogram& picture = result.picture;
    std::vector<float> sorted(picture.levels.begin(), picture.levels.end());
    const auto fifth = static_cast<std::ptrdiff_t>(0.2 * double(sorted.size() - 1));
    std::nth_element(sorted.begin(), sorted.begin() + fifth, sorted.end());
    const float quietestFifth = sorted[std::size_t(fifth)];
    ASSERT_GT(picture.peakDb - quietestFifth, 30.0f);  // the floor is not held at its limits
    ASSERT_LT(picture.peakDb - quietestFifth, 120.0f);
    EXPECT_NEAR(picture.floorDb, quietestFifth, 0.5) << "width " << width;
  }
}

int Brightness(uint32_t color) {  // as QColor's qGray
  return (int((color >> 16) & 0xFF) * 11 + int((color >> 8) & 0xFF) * 16 + int(color & 0xFF) * 5) /
         32;
}

TEST(SpectrogramScale, EveryStepIsAtLeastAsBrightAsTheOneBelow) {
  const auto& colors = SpectrogramLevelColors();
  EXPECT_EQ(colors.front(), 0xFF000000u);
  EXPECT_EQ(colors.back(), 0xFFFFFFFFu);
  for (std::size_t i = 1; i < colors.size(); ++i)
    EXPECT_GE(Brightness(colors[i]), Brightness(colors[i - 1])) << "step " << i;
  EXPECT_EQ(SpectrogramColor(0.0f), colors.front());
  EXPECT_EQ(SpectrogramColor(1.0f), colors.back());
  EXPECT_EQ(SpectrogramColor(std::nanf("")), colors.front());
}

TEST(SpectrogramScale, RowsTakeTheStepOfEachCellsPlaceOnTheScale) {
  Spectrogram picture;
  picture.width = 37;  // not a whole number of vectors
  picture.height = 2;
  picture.floorDb = -80.0f;
  picture.peakDb = -5.0f;
  for (int i = 0; i < picture.width * picture.height; ++i)
    picture.levels.push_back(-200.0f + 5.3f * float(i));  // below the floor to above the peak
  std::vector<uint8_t> levels(std::size_t(picture.width));
  std::vector<uint32_t> pixels(std::size_t(picture.width));
  for (int row = 0; row < picture.height; ++row) {
    SpectrogramRowLevels(picture, row, levels.data());
    SpectrogramRowPixels(picture, row, pixels.data());
    for (int column = 0; column < picture.width; ++column) {
      const float position = ScalePosition(picture, picture.Level(column, row));
      EXPECT_EQ(levels[std::size_t(column)], SpectrogramLevel(position)) << column;
      EXPECT_EQ(pixels[std::size_t(column)], SpectrogramColor(position)) << column;
    }
  }
  // A picture without range (silence) is all floor.
  picture.peakDb = picture.floorDb;
  SpectrogramRowLevels(picture, 1, levels.data());
  EXPECT_TRUE(std::all_of(levels.begin(), levels.end(), [](uint8_t l) { return l == 0; }));
}

}  // namespace
}  // namespace tk6200
