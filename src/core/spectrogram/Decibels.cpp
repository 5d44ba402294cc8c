/*
 * Turns a run of powers into decibels in place and finds the loudest result in the same pass, so
 * the cells are walked only once.
 */
#include "spectrogram/Decibels.h"

#include <algorithm>
#include <array>

namespace tk6200 {

float ToDecibels(std::span<float> powers, float scale, float lowest) {
  // The loudest kept in eight lanes, so that the loop stays vector code.
  constexpr std::size_t kLanes = 8;
  std::array<float, kLanes> loudest;
  // Starting from lowest means that an empty span returns lowest.
  loudest.fill(lowest);
  // For 19 cells this is 16; the last 3 go through the second loop.
  const std::size_t whole = powers.size() / kLanes * kLanes;
  float* cells = powers.data();
  for (std::size_t i = 0; i < whole; i += kLanes)
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      const float level = std::max(Decibels(cells[i + lane] * scale), lowest);
      cells[i + lane] = level;
      loudest[lane] = std::max(loudest[lane], level);
    }
  for (std::size_t i = whole; i < powers.size(); ++i) {
    cells[i] = std::max(Decibels(cells[i] * scale), lowest);
    loudest[0] = std::max(loudest[0], cells[i]);
  }
  return *std::max_element(loudest.begin(), loudest.end());
}

}  // namespace tk6200
