#pragma once

#include <cstddef>
#include <cstdint>

namespace tk6200 {

// One channel of interleaved PCM frames as floats in [-1, 1): 8-bit samples are
// unsigned, wider ones signed little-endian.
void DecodeChannel(const uint8_t* frames, std::size_t frameCount, unsigned blockAlign,
                   unsigned bytesPerSample, unsigned channel, float* out);

}  // namespace tk6200
