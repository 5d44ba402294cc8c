// The read-back journal: any sequence of writes (of any length, at any offset) leaves a
// journal that the medium agrees with, and a byte changed in a written sector is found.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "card/verify/JournalingDevice.h"
#include "support/FuzzCheck.h"
#include "support/SparseDevice.h"

using namespace tk6200;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  constexpr uint64_t kBytes = 16 * 512;  // enough for writes across several sectors
  static fuzz::SparseDevice medium;
  medium.Reset(kBytes);
  auto journal = std::make_shared<WriteJournal>();
  JournalingDevice device(medium.Open(), journal);
  const auto reader = medium.Open();
  std::set<uint64_t> touched;
  // Each write: 2 bytes of offset, 2 of length, 1 fill byte. At most 64 writes: more add
  // nothing on 16 sectors, and a long input of writes of kilobytes made a run slow.
  constexpr size_t kMostWrites = 64;
  size = std::min(size, kMostWrites * 5);
  for (size_t at = 0; at + 5 <= size; at += 5) {
    uint64_t offset = (data[at] | data[at + 1] << 8) % kBytes;
    size_t length = static_cast<size_t>((data[at + 2] | data[at + 3] << 8) % (kBytes - offset));
    std::vector<uint8_t> bytes(length);
    // Runs of 97 equal bytes, set run by run (a loop per byte would cost most of the run).
    for (size_t i = 0; i < length; i += 97)
      std::memset(bytes.data() + i, static_cast<uint8_t>(data[at + 4] + i / 97),
                  std::min<size_t>(97, length - i));
    size_t done = 0;
    FUZZ_CHECK(device.WriteAt(offset, bytes.data(), length, &done) == 0, "the write goes through");
    // An empty write touches no sector.
    for (uint64_t s = offset / 512; length != 0 && s * 512 < offset + length; ++s)
      touched.insert(s);
  }
  ReadBackResult result = ReadBack(*journal, *reader);
  FUZZ_CHECK(result.ok, "the medium agrees with the journal");
  FUZZ_CHECK(result.compared == touched.size() && journal->SectorCount() == touched.size(),
             "every written sector is compared once");
  if (!touched.empty()) {
    uint64_t victim = *touched.begin();
    uint8_t byte = 0;
    medium.Read(victim * 512 + 3, &byte, 1);
    byte ^= 0x40;
    medium.Write(victim * 512 + 3, &byte, 1);
    result = ReadBack(*journal, *reader);
    FUZZ_CHECK(!result.ok && result.sector == victim, "a changed sector is named");
  }
  return 0;
}
