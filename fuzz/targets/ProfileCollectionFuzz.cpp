// Profile collection files (and PROFILE.INI, their copy on the card): reading, and
// writing back what was read.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "profiles/ProfileFiles.h"
#include "support/FuzzCheck.h"

using namespace tk6200;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<ProfileRec> records;
  const bool read = DecodeProfileCollection(std::span(data, size), records);
  // An empty file is well formed here and gives no records; a length that is no multiple of the
  // record size, or exceeds the maximum, is not.
  const bool wellFormed = size <= kMaxProfiles * kProfileRecSize && size % kProfileRecSize == 0;
  FUZZ_CHECK(read == wellFormed, "exactly a wrong length is refused");
  if (!read) {
    FUZZ_CHECK(records.empty(), "a refused file gives no records");
    return 0;
  }

  std::vector<uint8_t> named;
  // The first byte alone decides whether a record counts as named. A named one is copied whole,
  // including any bytes behind a zero in its name, so the writer may not tidy them.
  for (std::size_t at = 0; at < size; at += kProfileRecSize)
    if (data[at] != 0) named.insert(named.end(), data + at, data + at + kProfileRecSize);
  const std::vector<uint8_t> written = ProfileFileBytes(records);
  FUZZ_CHECK(written == named, "the named records are kept byte for byte, in file order");
  std::vector<ProfileRec> again;
  // Dropping unnamed records happens once: the written bytes hold named ones only, so a second
  // reading must give the same list.
  FUZZ_CHECK(DecodeProfileCollection(written, again) && again == records,
             "what is written reads back the same");
  return 0;
}
