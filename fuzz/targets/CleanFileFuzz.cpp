// Cleaning a recording: the copy without the recorder block and with new sizes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "datafiles/CleanFile.h"
#include "datafiles/DataFileHeader.h"
#include "support/FuzzCheck.h"
#include "support/ScratchFolder.h"

using namespace tk6200;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFolder folder;
  folder.Write("source.wav", data, size);
  const uint8_t stale[] = "what the target held before";
  folder.Write("clean.wav", stale, sizeof stale);
  const CleanResult result = CleanDataFile(folder.File("source.wav"), folder.File("clean.wav"));
  FUZZ_CHECK(folder.Read("source.wav") == std::vector<uint8_t>(data, data + size),
             "the source never changes");
  const std::vector<uint8_t> out = folder.Read("clean.wav");
  if (!result.ok) {
    FUZZ_CHECK(!result.message.empty() && out == std::vector<uint8_t>(stale, stale + sizeof stale),
               "a refusal says why and leaves the target as it was");
    return 0;
  }

  FUZZ_CHECK(size >= kWaveHeaderSize + 65, "only a header with a readable block is cleaned");
  RecorderBlock block{};
  std::copy_n(data + kWaveHeaderSize, std::min(size - kWaveHeaderSize, block.size()),
              block.begin());
  const std::size_t length = RecorderBlockLength(block);
  // Chunk sizes that disagree with each other or with the fixed layout are refused.
  FUZZ_CHECK(ReadLe32(data + 16) == 16, "only a 16-byte format chunk is cleaned");
  FUZZ_CHECK(ReadLe32(data + 40) == 0 || ReadLe32(data + 40) >= length,
             "a data size below the block's length (but not 0) is refused");
  const std::size_t tail = size > kWaveHeaderSize + length ? size - kWaveHeaderSize - length : 0;
  FUZZ_CHECK(out.size() == kWaveHeaderSize + tail, "the copy is shorter by the block");
  for (std::size_t i = 0; i < kWaveHeaderSize; ++i)
    if ((i < 4 || i >= 8) && (i < 40 || i >= 44))
      FUZZ_CHECK(out[i] == data[i], "the header keeps all but its two sizes");
  FUZZ_CHECK(std::equal(out.begin() + kWaveHeaderSize, out.end(), data + size - tail),
             "everything after the block follows unchanged");

  const uint32_t format = ReadLe32(data + 16);
  const uint32_t dataSize = ReadLe32(data + 40);
  const bool consistent = uint64_t{format} + dataSize + 20 == size - 8;
  if (consistent && size >= kWaveHeaderSize + length) {
    FUZZ_CHECK(ReadLe32(&out[4]) == out.size() - 8,
               "a consistent recording keeps a true RIFF size");
    // Never more than the copy holds: a format chunk shorter than 16 bytes makes the
    // sizes agree while the fixed 44-byte header leaves fewer sample bytes than declared.
    const uint64_t expected =
        std::min<uint64_t>(dataSize >= length ? uint64_t{dataSize} - length : 0, tail);
    FUZZ_CHECK(ReadLe32(&out[40]) == expected,
               "a consistent recording loses the block from its data size");
  }
  return 0;
}
