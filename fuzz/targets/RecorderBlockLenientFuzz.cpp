// The lenient reader of recordings (file list, copy and rename): the block it keeps of a
// file's leading bytes and the record parsed from it. In memory, for speed; the path
// readers are fuzzed by the file_info target.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "datafiles/DataFileHeader.h"
#include "support/FuzzCheck.h"

using namespace tk6200;

namespace {

bool ZeroFrom(const RecorderBlock& block, std::size_t from) {
  return from >= block.size() || std::all_of(block.begin() + static_cast<std::ptrdiff_t>(from),
                                             block.end(), [](uint8_t b) { return b == 0; });
}

bool FitsAt(const std::string& text, std::size_t offset) {
  return text.find('\0') == std::string::npos && text.size() <= kRecorderBlockSize - offset;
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
  FUZZ_CHECK(FitsAt(header.recorderFileName, kRecorderFileNameOffset) &&
                 FitsAt(header.recordingDate, kRecordingDateOffset) &&
                 FitsAt(header.gpsTime, kGpsTimeOffset) &&
                 FitsAt(header.gpsLatitude, kGpsLatitudeOffset) &&
                 FitsAt(header.gpsLongitude, kGpsLongitudeOffset) &&
                 FitsAt(header.firmware, kFirmwareOffset),
             "texts end at a zero byte or at the end of the block");
  return 0;
}
