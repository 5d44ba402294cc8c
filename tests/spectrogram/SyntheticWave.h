/*
 * Builds a whole WAV file in memory from a function of channel and time. MakeWave writes a 44-byte
 * header, then asks the signal for one value per frame and channel, channels interleaved. Each
 * value is clamped, scaled to the sample width and stored little-endian.
 */
#pragma once

// WAV files of computed signals: tones, sweeps, silence, in any sample format.

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace tk6200::test {

struct WaveSpec {
  uint32_t rate = 384000;
  uint16_t bits = 16;
  uint16_t channels = 1;
  double seconds = 0.1;
};

// One sample value in [-1, 1] per channel and time.
using Signal = std::function<double(unsigned channel, double seconds)>;

inline Signal Tone(double hz, double amplitude = 0.5) {
  return [=](unsigned, double t) { return amplitude * std::sin(2 * std::numbers::pi * hz * t); };
}

// A linear sweep from `fromHz` to `toHz` over `seconds`.
inline Signal Sweep(double fromHz, double toHz, double seconds) {
  return [=](unsigned, double t) {
    // The phase is the integral of the rising frequency: 1000 to 3000 Hz over 2 s gives 2000 +
    // 2000 = 4000 cycles at the end, the mean of 2000 Hz times 2 s.
    const double phase = fromHz * t + (toHz - fromHz) * t * t / (2 * seconds);
    return 0.5 * std::sin(2 * std::numbers::pi * phase);
  };
}

inline std::vector<uint8_t> MakeWave(const WaveSpec& spec, const Signal& signal) {
  const unsigned bytes = spec.bits / 8u;
  const uint32_t frames = static_cast<uint32_t>(spec.seconds * spec.rate);
  const uint32_t dataSize = frames * bytes * spec.channels;
  std::vector<uint8_t> out;
  auto put = [&](uint64_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  auto text = [&](const char* id) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(id[i]));
  };
  text("RIFF");
  // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the data
  // header make 36.
  put(36 + dataSize, 4);
  text("WAVE");
  text("fmt ");
  put(16, 4);
  put(1, 2);
  put(spec.channels, 2);
  put(spec.rate, 4);
  put(uint64_t{spec.rate} * bytes * spec.channels, 4);
  put(bytes * spec.channels, 2);
  put(spec.bits, 2);
  text("data");
  put(dataSize, 4);
  for (uint32_t i = 0; i < frames; ++i) {
    for (unsigned c = 0; c < spec.channels; ++c) {
      const double v = std::clamp(signal(c, double(i) / spec.rate), -1.0, 1.0);
      if (bytes == 1) {
        // 8-bit WAV samples are unsigned around 128, so -1 becomes 1 and 1 becomes 255.
        put(static_cast<uint8_t>(std::lround(v * 127) + 128), 1);
      } else {
        // At 16 bits this is 32767, so the scale is symmetric and -32768 does not occur.
        const double full = std::ldexp(1.0, spec.bits - 1) - 1;
        put(static_cast<uint64_t>(static_cast<int64_t>(std::lround(v * full))), bytes);
      }
    }
  }
  return out;
}

}  // namespace tk6200::test
