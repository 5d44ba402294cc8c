// Single-profile files: reading, and writing back what was read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "profiles/ProfileFiles.h"
#include "support/FuzzCheck.h"

using namespace tk6200;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto record = ParseSingleProfile(std::span(data, size));
  // An empty file is refused here, and there is no upper limit: with 32-byte records, 64 bytes are
  // accepted, and only the first record is compared below.
  const bool wellFormed = size > 0 && size % kProfileRecSize == 0;
  FUZZ_CHECK(record.has_value() == wellFormed, "exactly a wrong length is refused");
  if (!record) return 0;
  FUZZ_CHECK(*record == FromBytes(data), "the first 32 bytes are the record");

  // The span views the record inside the optional, which must outlive the call.
  const auto bytes = ProfileFileBytes(std::span(&*record, 1));
  // The size is tested first, so the comparison stays within the one record that data is known to
  // hold.
  FUZZ_CHECK(bytes.size() == kProfileRecSize && std::equal(bytes.begin(), bytes.end(), data),
             "the file written holds exactly the record's bytes");
  FUZZ_CHECK(ParseSingleProfile(bytes) == record, "what is written reads back the same");
  return 0;
}
