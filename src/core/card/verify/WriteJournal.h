#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "device/BlockDevice.h"

namespace tk6200 {

// What an operation last wrote to each sector of a card, kept as a hash per sector.
// Consecutive sectors with the same content share one run, so a zeroed FAT of a large
// card costs a few bytes; a sector written twice keeps only its last content.
class WriteJournal {
 public:
  static constexpr size_t kSectorBytes = 512;

  struct Run {
    uint64_t count = 0;
    uint64_t hash = 0;
  };

  // Records a completed write of length bytes at a byte offset. Bytes outside whole
  // sectors cannot be hashed alone: the sectors they share are read back from the
  // device just written and recorded as the device holds them.
  void Record(uint64_t offset, const void* bytes, size_t length, BlockDevice* device = nullptr);

  // Runs by first sector, in sector order.
  const std::map<uint64_t, Run>& Runs() const { return runs_; }
  uint64_t SectorCount() const;
  bool Empty() const { return runs_.empty(); }

 private:
  void Assign(uint64_t first, uint64_t count, uint64_t hash);
  void SplitAt(uint64_t sector);
  void RecordWholeSectors(uint64_t firstSector, const uint8_t* bytes, size_t sectors);

  std::map<uint64_t, Run> runs_;
};

// The first sector that does not read back as the journal says, if any.
struct ReadBackResult {
  bool ok = true;
  uint64_t sector = 0;    // the first sector that differs or cannot be read
  int readError = 0;      // errno when it could not be read, else 0
  uint64_t compared = 0;  // sectors read back and compared
};

// Reads every journaled sector back from the device and compares it with its hash.
ReadBackResult ReadBack(const WriteJournal& journal, BlockDevice& device);

}  // namespace tk6200
