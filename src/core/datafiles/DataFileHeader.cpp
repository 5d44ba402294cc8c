#include "datafiles/DataFileHeader.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "app/Windows1252.h"
#include "datafiles/FileIo.h"

namespace tk6200 {
namespace {

constexpr uint32_t kMinBlockLength = 33;
constexpr uint32_t kMaxBlockLength = 1023;
// A 176-byte block is the short form; the identification may still follow it.
constexpr uint32_t kShortBlockLength = 176;
// Fewer block bytes than this cannot hold anything useful.
constexpr std::size_t kMinBlockBytesRead = 65;

bool BytesAre(const uint8_t* bytes, const char* text) {
  return std::memcmp(bytes, text, std::strlen(text)) == 0;
}

void ClearFrom(RecorderBlock& block, std::size_t from) {
  if (from < block.size())
    std::fill(block.begin() + static_cast<std::ptrdiff_t>(from), block.end(), 0);
}

bool LengthInRange(uint32_t length) {
  return length >= kMinBlockLength && length <= kMaxBlockLength;
}

}  // namespace

bool CheckWaveHeader(const WaveHeader& header) {
  return BytesAre(&header[0], "RIFF") && BytesAre(&header[8], "WAVE") &&
         BytesAre(&header[12], "fmt ") && BytesAre(&header[36], "data");
}

uint32_t ReadLe32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void WriteLe32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t RecorderBlockLength(const RecorderBlock& block) {
  return ReadLe32(block.data());
}

RecorderBlock LenientRecorderBlock(const uint8_t* leading, std::size_t count) {
  RecorderBlock block{};
  if (count < kWaveHeaderSize) return block;
  WaveHeader header{};
  std::copy_n(leading, kWaveHeaderSize, header.begin());
  if (!CheckWaveHeader(header)) return block;

  std::size_t read = std::min(count - kWaveHeaderSize, kRecorderBlockSize);
  if (read < kMinBlockBytesRead) return block;
  std::copy_n(leading + kWaveHeaderSize, read, block.begin());

  uint32_t length = RecorderBlockLength(block);
  if (!LengthInRange(length)) return RecorderBlock{};
  const uint8_t* id = &block[kFirmwareOffset];
  if (length == kShortBlockLength && (BytesAre(id, "TK310   V1") || BytesAre(id, "TK6200   V"))) {
    // A short block that still carries the identification keeps all its bytes.
    WriteLe32(block.data(), static_cast<uint32_t>(kRecorderBlockSize));
    return block;
  }
  ClearFrom(block, length);
  if (length <= kShortBlockLength) return block;
  if (BytesAre(id, "TK310 ") || BytesAre(id, "TK6200")) return block;
  return RecorderBlock{};
}

RecorderBlock ReadRecorderBlock(const std::string& path) {
  uint8_t leading[kLeadingBytes];
  std::size_t count = ReadLeadingBytes(path, leading, sizeof leading);
  return LenientRecorderBlock(leading, count);
}

bool CheckRecorderBlock(std::size_t bytesRead, RecorderBlock& block) {
  if (bytesRead < kMinBlockBytesRead) return false;
  uint32_t length = RecorderBlockLength(block);
  if (!LengthInRange(length)) return false;
  if (length == kShortBlockLength) {
    if (!BytesAre(&block[kFirmwareOffset], "TK6200   V1")) ClearFrom(block, length);
    return true;
  }
  ClearFrom(block, length);
  if (length <= kShortBlockLength) return true;
  return BytesAre(&block[kFirmwareOffset], "TK6200 ");
}

std::string BlockText(const RecorderBlock& block, std::size_t offset) {
  if (offset >= block.size()) return {};
  auto begin = block.begin() + static_cast<std::ptrdiff_t>(offset);
  auto end = std::find(begin, block.end(), uint8_t{0});
  return std::string(begin, end);
}

std::string_view SpanBytes(const RecorderBlock& block, std::size_t offset, std::size_t span) {
  if (offset >= block.size()) return {};
  const std::size_t room = std::min(span, block.size() - offset);
  const auto* begin = reinterpret_cast<const char*>(block.data() + offset);
  std::string_view text(begin, room);
  return text.substr(0, text.find('\0'));
}

namespace {

// A text field of the block as UTF-8. The recorder writes plain ASCII: that is taken as
// it stands, which is most of the work of a list of thousands of recordings.
std::string BlockField(const RecorderBlock& block, std::size_t offset) {
  if (offset >= block.size()) return {};
  // A field runs to the first zero byte of the block; a listing reads six fields of
  // thousands of recordings, so the zero is found by memchr and the bytes checked whole.
  const auto* begin = block.data() + offset;
  const std::size_t room = block.size() - offset;
  const void* zero = std::memchr(begin, 0, room);
  const std::size_t length =
      zero != nullptr ? static_cast<std::size_t>(static_cast<const uint8_t*>(zero) - begin) : room;
  uint8_t high = 0;
  for (std::size_t i = 0; i < length; ++i) high |= begin[i];
  const std::string_view text(reinterpret_cast<const char*>(begin), length);
  if (high < 0x80) return std::string(text);
  return DecodeWindows1252(text);
}

}  // namespace

DataFileHeader ParseRecorderBlock(std::string path, const RecorderBlock& block) {
  DataFileHeader header;
  header.path = std::move(path);
  if (block[kRecorderFileNameOffset] == 0) return header;
  header.present = true;
  header.recorderFileName = BlockField(block, kRecorderFileNameOffset);
  header.recordingDate = BlockField(block, kRecordingDateOffset);
  header.gpsTime = BlockField(block, kGpsTimeOffset);
  header.gpsLatitude = BlockField(block, kGpsLatitudeOffset);
  header.gpsLongitude = BlockField(block, kGpsLongitudeOffset);
  header.firmware = BlockField(block, kFirmwareOffset);
  header.recordingDateText = FormatRecordingDate(header.recordingDate);
  return header;
}

DataFileHeader ReadDataFileHeader(const std::string& path) {
  return ParseRecorderBlock(path, ReadRecorderBlock(path));
}

std::string FormatRecordingDate(const std::string& raw) {
  const std::size_t n = raw.size();
  if (n < 6) return raw;
  // The date is cut at byte positions: a text with characters beyond ASCII (decoded from
  // the recorder's code page, two or three bytes each) is no date and is shown as it is,
  // never cut inside a character.
  for (char c : raw)
    if (static_cast<unsigned char>(c) >= 0x80) return raw;
  // "20YY-MM-DD", then the time: what follows the date as it stands when the text has a
  // colon, else " HH:MM" and ":SS" from the digits there are. Written into a string of
  // its final length: a listing formats thousands of dates.
  const bool hasColon = raw.find(':') != std::string::npos;
  std::size_t length = 10;
  if (hasColon && n >= 8) length += n - 6;
  if (!hasColon && n >= 10) length += n >= 12 ? 9 : 6;
  std::string shown(length, ' ');
  char* out = shown.data();
  const char* in = raw.data();
  out[0] = '2';
  out[1] = '0';
  std::memcpy(out + 2, in, 2);
  out[4] = '-';
  std::memcpy(out + 5, in + 2, 2);
  out[7] = '-';
  std::memcpy(out + 8, in + 4, 2);
  if (hasColon) {
    if (n >= 8) std::memcpy(out + 10, in + 6, n - 6);
  } else if (n >= 10) {
    std::memcpy(out + 11, in + 6, 2);
    out[13] = ':';
    std::memcpy(out + 14, in + 8, 2);
    if (n >= 12) {
      out[16] = ':';
      std::memcpy(out + 17, in + 10, 2);
    }
  }
  return shown;
}

}  // namespace tk6200
