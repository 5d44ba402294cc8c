#pragma once

#include <bit>
#include <cstdint>
#include <span>

namespace tk6200 {

// 10 log10(power) for a power above 0, within 1e-4 dB, in a form the compiler turns into
// vector code: a picture has hundreds of thousands of cells, and the library's log10f is
// called once per cell. 0 and denormal powers give about -382 dB.
[[gnu::always_inline]] inline float Decibels(float power) {
  const uint32_t bits = std::bit_cast<uint32_t>(power);
  // power = 2^exponent * mantissa, the mantissa between sqrt(1/2) and sqrt(2) so that the
  // series below converges fast.
  uint32_t mantissaBits = (bits & 0x007FFFFFu) | 0x3F800000u;
  const uint32_t above = mantissaBits > 0x3FB504F3u ? 1u : 0u;  // sqrt(2)
  mantissaBits -= above << 23;
  const auto exponent =
      static_cast<float>(static_cast<int32_t>(bits >> 23) - 127 + static_cast<int32_t>(above));
  const float mantissa = std::bit_cast<float>(mantissaBits);
  // log2(m) = 2/ln 2 * (t + t^3/3 + t^5/5 + t^7/7 + ...) with t = (m - 1) / (m + 1), |t| < 0.172.
  const float t = (mantissa - 1.0f) / (mantissa + 1.0f);
  const float t2 = t * t;
  const float log2Mantissa =
      t * (2.8853900817779268f +
           t2 * (0.9617966939259756f + t2 * (0.5770780163555854f + t2 * 0.4121985831111324f)));
  return 3.0102999566398120f * (exponent + log2Mantissa);  // 10 log10(2) log2(power)
}

// Every power times `scale` in dB, no lower than `lowest`, in place; returns the loudest.
float ToDecibels(std::span<float> powers, float scale, float lowest);

}  // namespace tk6200
