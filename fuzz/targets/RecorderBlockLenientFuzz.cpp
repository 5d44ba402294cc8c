// The lenient reader of recordings (file list, copy and rename): the block it keeps of a
// file's leading bytes and the record parsed from it. In memory, for speed; the path
// readers are fuzzed by the file_info target.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Windows1252.h"
#include "datafiles/DataFileHeader.h"
#include "support/FuzzCheck.h"

using namespace tk6200;

namespace {

bool ZeroFrom(const RecorderBlock& block, std::size_t from) {
  return from >= block.size() || std::all_of(block.begin() + static_cast<std::ptrdiff_t>(from),
                                             block.end(), [](uint8_t b) { return b == 0; });
}

// A text read from the block: encoded back to the code page, it is the block's bytes at
// its offset up to a zero byte or the block's end.
bool ReadFrom(const RecorderBlock& block, const std::string& text, std::size_t offset) {
  const Windows1252Text raw = EncodeWindows1252(text);
  if (!raw.Ok() || raw.bytes.find('\0') != std::string::npos ||
      raw.bytes.size() > kRecorderBlockSize - offset)
    return false;
  const std::size_t end = offset + raw.bytes.size();
  return std::equal(raw.bytes.begin(), raw.bytes.end(), block.begin() + offset,
                    [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }) &&
         (end == kRecorderBlockSize || block[end] == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const RecorderBlock block = LenientRecorderBlock(data, std::min(size, kLeadingBytes));

  if (!ZeroFrom(block, 0)) {
    const uint32_t length = RecorderBlockLength(block);
    FUZZ_CHECK(length >= 33 && length <= 1023, "a kept block has a length from 33 to 1023");
    FUZZ_CHECK(ZeroFrom(block, length), "bytes beyond a kept block's length read as zero");
  }

  const DataFileHeader header = ParseRecorderBlock("/recordings/REC001.WAV", block);
  FUZZ_CHECK(header.path == "/recordings/REC001.WAV", "the record keeps its path");
  FUZZ_CHECK(header.present == (block[kRecorderFileNameOffset] != 0),
             "a record is present exactly when its recorder file name is not empty");
  if (!header.present) {
    FUZZ_CHECK(header.recorderFileName.empty() && header.recordingDate.empty() &&
                   header.gpsTime.empty() && header.gpsLatitude.empty() &&
                   header.gpsLongitude.empty() && header.firmware.empty() &&
                   header.recordingDateText.empty(),
               "a record that is not present has no texts");
    return 0;
  }
  FUZZ_CHECK(ReadFrom(block, header.recorderFileName, kRecorderFileNameOffset) &&
                 ReadFrom(block, header.recordingDate, kRecordingDateOffset) &&
                 ReadFrom(block, header.gpsTime, kGpsTimeOffset) &&
                 ReadFrom(block, header.gpsLatitude, kGpsLatitudeOffset) &&
                 ReadFrom(block, header.gpsLongitude, kGpsLongitudeOffset) &&
                 ReadFrom(block, header.firmware, kFirmwareOffset),
             "texts are the block's code-page text up to a zero byte or the block's end");
  return 0;
}
