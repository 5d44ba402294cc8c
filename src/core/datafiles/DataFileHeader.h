#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tk6200 {

// A recording is a canonical 44-byte WAV header followed by the data chunk, whose first
// bytes are the recorder's metadata block; at most 244 bytes of that block are read.
inline constexpr std::size_t kWaveHeaderSize = 44;
inline constexpr std::size_t kRecorderBlockSize = 244;
// Header and block together: all a reader ever needs of a file.
inline constexpr std::size_t kLeadingBytes = kWaveHeaderSize + kRecorderBlockSize;

using WaveHeader = std::array<uint8_t, kWaveHeaderSize>;
using RecorderBlock = std::array<uint8_t, kRecorderBlockSize>;

// Offsets of the texts inside the recorder block.
inline constexpr std::size_t kGpsTimeOffset = 68;
inline constexpr std::size_t kGpsLongitudeOffset = 100;
inline constexpr std::size_t kGpsLatitudeOffset = 132;
inline constexpr std::size_t kRecorderFileNameOffset = 164;
inline constexpr std::size_t kRecordingDateOffset = 180;
inline constexpr std::size_t kFirmwareOffset = 196;

// The parsed metadata block of one recorded file; only texts, decoded from the
// recorder's Windows-1252 to UTF-8.
struct DataFileHeader {
  std::string path;
  bool present = false;  // the recorder file name is not empty
  std::string recorderFileName;
  std::string recordingDate;  // raw
  std::string gpsTime;
  std::string gpsLatitude;
  std::string gpsLongitude;
  std::string firmware;
  std::string recordingDateText;  // display form of recordingDate
};

// True when "RIFF", "WAVE", "fmt " and "data" stand at offsets 0, 8, 12 and 36.
bool CheckWaveHeader(const WaveHeader& header);

// Little-endian 32-bit value at the given offset of a byte buffer.
uint32_t ReadLe32(const uint8_t* bytes);
// Stores a little-endian 32-bit value at the given offset of a byte buffer.
void WriteLe32(uint8_t* bytes, uint32_t value);

// The block's own length field (offset 0).
uint32_t RecorderBlockLength(const RecorderBlock& block);

// The lenient rule on a file's leading bytes: `count` bytes (at most 288) of the file's
// start. Returns the normalised block, or a zero block when it is not a recording.
RecorderBlock LenientRecorderBlock(const uint8_t* leading, std::size_t count);

// The lenient rule on a file: its normalised block, or 244 zero bytes.
RecorderBlock ReadRecorderBlock(const std::string& path);

// The strict rule: `bytesRead` block bytes were read into a zero-filled `block`; clears
// the bytes beyond the block's length in place and says whether the block is acceptable.
bool CheckRecorderBlock(std::size_t bytesRead, RecorderBlock& block);

// The text at `offset`: up to the first zero byte or the end of the block.
std::string BlockText(const RecorderBlock& block, std::size_t offset);

// The bytes of the text at `offset` within its own span of `span` bytes: up to the
// first zero byte, never into the next field.
std::string_view SpanBytes(const RecorderBlock& block, std::size_t offset, std::size_t span);

// The parsed record of a block read by the lenient rule (`path` is only stored).
DataFileHeader ParseRecorderBlock(std::string path, const RecorderBlock& block);

// The parsed record of the file at `path`, read by the lenient rule.
DataFileHeader ReadDataFileHeader(const std::string& path);

// Display form of a raw date text: "100315123456" -> "2010-03-15 12:34:56".
std::string FormatRecordingDate(const std::string& raw);

}  // namespace tk6200
