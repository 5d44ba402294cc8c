/*
 * Finds the sample bytes of a WAV file by walking its RIFF chunks from byte 12 and fills a
 * WaveLayout from what it meets. The format chunk has to come before the data chunk, since the
 * frame count needs its frame size. The walk ends at the first data chunk, less a recorder block
 * when one leads it. Failure is nullopt with *message set, while a data chunk that is short or
 * announces nothing still gives a layout, with a warning in it.
 */
#include "spectrogram/WaveLayout.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "datafiles/DataFileHeader.h"

namespace tk6200 {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// Chunks walked before the data chunk; a file of endless empty chunks is no recording.
constexpr int kMaxChunks = 4096;

// Little-endian whatever the host's byte order: 0x02, 0x01 gives 258.
uint16_t Le16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::string FormatMessage(const std::string& name) {
  return "File '" + name + "' is not a WAV recording this program can read!";
}

// The recorder's metadata block at the data chunk's start of a TK6200 recording: the
// bytes its own length field counts (as cleaning removes them), or 0 when the file is no
// such recording.
uint32_t RecorderBlockBytes(ByteSource& source) {
  std::array<uint8_t, kLeadingBytes> leading{};
  const std::size_t count = source.ReadAt(0, leading.data(), leading.size());
  const RecorderBlock block = LenientRecorderBlock(leading.data(), count);
  // The length field is read only after the block is recognised; in any other file those four
  // bytes are ordinary samples.
  if (RecorderBlockLength(block) == 0) return 0;
  return ReadLe32(leading.data() + kWaveHeaderSize);
}

}  // namespace

std::optional<WaveLayout> ReadWaveLayout(ByteSource& source, const std::string& name,
                                         std::string* message) {
  const uint64_t fileSize = source.Size();
  uint8_t riff[12];
  // The size in bytes 4 to 7 is not compared; the walk relies on the file's real size instead.
  if (source.ReadAt(0, riff, sizeof riff) != sizeof riff || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0) {
    *message = FormatMessage(name);
    return std::nullopt;
  }
  WaveLayout layout;
  bool haveFormat = false;
  uint64_t at = 12;
  for (int chunk = 0; chunk < kMaxChunks && at + 8 <= fileSize; ++chunk) {
    uint8_t head[8];
    if (source.ReadAt(at, head, sizeof head) != sizeof head) break;
    // Held in 64 bits, so that adding a size near 4 GB to the position cannot wrap round.
    const uint64_t size = ReadLe32(head + 4);
    const uint64_t body = at + 8;
    if (std::memcmp(head, "fmt ", 4) == 0) {
      uint8_t format[16];
      if (size < sizeof format || source.ReadAt(body, format, sizeof format) != sizeof format)
        break;
      const uint16_t tag = Le16(format);
      layout.channels = Le16(format + 2);
      layout.sampleRate = ReadLe32(format + 4);
      layout.blockAlign = Le16(format + 12);
      layout.bitsPerSample = Le16(format + 14);
      const unsigned bytes = layout.bitsPerSample / 8u;
      // The last test also keeps blockAlign above zero for the division below. 24-bit stereo needs
      // 3 * 2 = 6 bytes a frame, so a blockAlign of 4 is refused; a larger, padded one passes.
      if ((tag != kFormatPcm && tag != kFormatExtensible) || layout.channels == 0 ||
          layout.sampleRate == 0 || layout.bitsPerSample % 8 != 0 || bytes == 0 || bytes > 4 ||
          layout.blockAlign < uint64_t{bytes} * layout.channels) {
        *message = "File '" + name + "' holds samples of a kind this program cannot read (" +
                   std::to_string(layout.bitsPerSample) + " bits, " +
                   std::to_string(layout.channels) + " channels, format " + std::to_string(tag) +
                   ")!";
        return std::nullopt;
      }
      haveFormat = true;
    } else if (std::memcmp(head, "data", 4) == 0) {
      if (!haveFormat) break;
      uint64_t start = body;
      uint64_t announced = size;
      // A TK6200 recording's data chunk begins with the recorder's block, not samples.
      if (body == kWaveHeaderSize) {
        const uint32_t block = RecorderBlockBytes(source);
        start += block;
        // Kept at 0 when the block is longer than the chunk, as unsigned subtraction would wrap.
        // With 1000 announced and a block of 512, 488 remain.
        announced = announced >= block ? announced - block : 0;
      }
      // A start at or past the end of the file leaves 0 bytes, not a wrapped count.
      const uint64_t present = fileSize > start ? fileSize - start : 0;
      uint64_t used = std::min(announced, present);
      if (announced == 0 && present > 0) {
        // An unfinished recording: its size was never written.
        used = present;
        layout.warning = "File '" + name + "' announces no samples (an unfinished recording); " +
                         "the picture shows the " + std::to_string(present) +
                         " bytes that follow its header.";
      } else if (announced > present) {
        layout.warning = "File '" + name + "' is cut short: it holds " + std::to_string(present) +
                         " of the " + std::to_string(announced) +
                         " bytes of samples its header announces; the picture shows what is "
                         "there.";
      }
      layout.samplesOffset = start;
      // Division drops a frame cut in the middle: 1003 bytes at 4 a frame give 250 frames.
      layout.frames = used / layout.blockAlign;
      return layout;
    }
    // RIFF pads odd chunks to an even length without counting the pad byte: a body at 20 of size 5
    // puts the next chunk at 26.
    at = body + size + (size & 1);
  }
  *message =
      haveFormat ? "File '" + name + "' has no samples (no data chunk)!" : FormatMessage(name);
  return std::nullopt;
}

}  // namespace tk6200
