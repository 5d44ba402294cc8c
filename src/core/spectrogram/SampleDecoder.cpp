/*
 * Picks one channel out of interleaved PCM bytes and writes it as floats, with separate loops for
 * the sample widths so that the width is tested once per call and not once per sample.
 */
#include "spectrogram/SampleDecoder.h"

#include <bit>
#include <cstring>

namespace tk6200 {

void DecodeChannel(const uint8_t* frames, std::size_t frameCount, unsigned blockAlign,
                   unsigned bytesPerSample, unsigned channel, float* out) {
  const uint8_t* p = frames + std::size_t{channel} * bytesPerSample;
  switch (bytesPerSample) {
    case 1:
      for (std::size_t i = 0; i < frameCount; ++i, p += blockAlign)
        out[i] = static_cast<float>(int{p[0]} - 128) * (1.0f / 128.0f);
      break;
    case 2:
      if (blockAlign == 2 && std::endian::native == std::endian::little) {
        // Mono 16-bit, the recorder's usual format: a plain array, converted in vectors.
        for (std::size_t i = 0; i < frameCount; ++i) {
          // Copied with memcpy because the bytes need not be aligned for an int16_t.
          int16_t sample;
          std::memcpy(&sample, frames + 2 * i, 2);
          out[i] = static_cast<float>(sample) * (1.0f / 32768.0f);
        }
        break;
      }
      for (std::size_t i = 0; i < frameCount; ++i, p += blockAlign)
        out[i] = static_cast<float>(static_cast<int16_t>(p[0] | (p[1] << 8))) * (1.0f / 32768.0f);
      break;
    case 3:
      for (std::size_t i = 0; i < frameCount; ++i, p += blockAlign) {
        // The three bytes go to the top of the word, so the sample's sign bit lands in bit 31.
        // Bytes FF FF FF give 0xFFFFFF00, which is -256, and -256 / 2^31 equals -1 / 2^23.
        const uint32_t raw = uint32_t{p[0]} << 8 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 24;
        out[i] = static_cast<float>(static_cast<int32_t>(raw)) * (1.0f / 2147483648.0f);
      }
      break;
    // Any other width is read as four bytes.
    default:
      for (std::size_t i = 0; i < frameCount; ++i, p += blockAlign) {
        const uint32_t raw =
            uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
        out[i] = static_cast<float>(static_cast<int32_t>(raw)) * (1.0f / 2147483648.0f);
      }
      break;
  }
}

}  // namespace tk6200
