// The strict check of recordings (information dialog, cleaning) on a file's leading
// bytes, as its callers read them: the 44-byte header, then up to 244 block bytes into a
// zero-filled buffer.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "datafiles/DataFileHeader.h"
#include "support/FuzzCheck.h"

using namespace tk6200;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  WaveHeader header{};
  if (size < header.size()) return 0;
  std::copy_n(data, header.size(), header.begin());
  if (!CheckWaveHeader(header)) return 0;

  RecorderBlock block{};
  const std::size_t read = std::min(size - header.size(), block.size());
  std::copy_n(data + header.size(), read, block.begin());
  const RecorderBlock before = block;
  if (!CheckRecorderBlock(read, block)) return 0;

  const uint32_t length = RecorderBlockLength(block);
  FUZZ_CHECK(length == RecorderBlockLength(before), "the strict rule keeps the length field");
  FUZZ_CHECK(length >= 33 && length <= 1023, "an accepted block has a length from 33 to 1023");
  for (std::size_t i = 0; i < block.size(); ++i)
    FUZZ_CHECK(block[i] == before[i] || block[i] == 0,
               "the strict rule only clears bytes, it never changes them");
  for (std::size_t i = 0; i < std::min<std::size_t>(length, block.size()); ++i)
    FUZZ_CHECK(block[i] == before[i], "the strict rule keeps the bytes within the length");

  // What the strict rule accepts, the lenient rule keeps too.
  const RecorderBlock lenient = LenientRecorderBlock(data, std::min(size, kLeadingBytes));
  FUZZ_CHECK(RecorderBlockLength(lenient) != 0,
             "a block the strict rule accepts is kept by the lenient rule");
  return 0;
}
