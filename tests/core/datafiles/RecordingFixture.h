#pragma once

// Builds the bytes of recorded WAV files from the fields of their recorder block, so that
// every test states the few fields it is about.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tk6200::test {

inline constexpr const char* kTk6200Id = "TK6200   V1.23 2010-02-01";
inline constexpr const char* kTk310Id = "TK310   V1.05";

struct BlockFields {
  uint32_t length = 244;  // the block's own length field
  std::string gpsTime = "12:34:56";
  std::string longitude = "E 013 24.123";
  std::string latitude = "N 52 31.456";
  std::string recorderName = "R0001.WAV";
  std::string date = "100315123456";
  std::string firmware = kTk6200Id;
};

inline void PutLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint32_t GetLe32(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// `size` bytes of a recorder block: the length field and each text at its offset, cut
// where the buffer ends. Texts are written whatever the length field says, so that the
// clearing beyond the length shows.
inline std::vector<uint8_t> MakeBlock(const BlockFields& f, size_t size = 244) {
  std::vector<uint8_t> block(std::max<size_t>(size, 4), 0);
  PutLe32(block, 0, f.length);
  auto put = [&](size_t at, const std::string& text) {
    if (at >= block.size()) return;
    std::memcpy(block.data() + at, text.data(), std::min(text.size(), block.size() - at));
  };
  put(68, f.gpsTime);
  put(100, f.longitude);
  put(132, f.latitude);
  put(164, f.recorderName);
  put(180, f.date);
  put(196, f.firmware);
  block.resize(size);
  return block;
}

// Sample bytes with a pattern that shows any shift or loss.
inline std::vector<uint8_t> MakeSamples(size_t count) {
  std::vector<uint8_t> samples(count);
  for (size_t i = 0; i < count; ++i)
    samples[i] = static_cast<uint8_t>((i * 7 + i / 251 + 3) & 0xFF);
  return samples;
}

// A canonical 44-byte header (16-bit mono PCM at 384 kHz) with the given sizes.
inline std::vector<uint8_t> MakeWaveHeader(uint32_t riffSize, uint32_t dataSize) {
  std::vector<uint8_t> h(44, 0);
  std::memcpy(h.data(), "RIFF", 4);
  PutLe32(h, 4, riffSize);
  std::memcpy(h.data() + 8, "WAVEfmt ", 8);
  PutLe32(h, 16, 16);
  h[20] = 1;  // PCM
  h[22] = 1;  // mono
  PutLe32(h, 24, 384000);
  PutLe32(h, 28, 768000);
  h[32] = 2;
  h[34] = 16;
  std::memcpy(h.data() + 36, "data", 4);
  PutLe32(h, 40, dataSize);
  return h;
}

// Header + payload with consistent sizes (data size = payload, RIFF size = file - 8).
inline std::vector<uint8_t> MakeWave(const std::vector<uint8_t>& payload) {
  auto bytes = MakeWaveHeader(static_cast<uint32_t>(36 + payload.size()),
                              static_cast<uint32_t>(payload.size()));
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}

// A recording: header, `blockBytes` of the block, then `sampleBytes` of samples.
inline std::vector<uint8_t> MakeRecording(const BlockFields& f, size_t blockBytes = 244,
                                          size_t sampleBytes = 1000) {
  auto payload = MakeBlock(f, blockBytes);
  auto samples = MakeSamples(sampleBytes);
  payload.insert(payload.end(), samples.begin(), samples.end());
  return MakeWave(payload);
}

}  // namespace tk6200::test
