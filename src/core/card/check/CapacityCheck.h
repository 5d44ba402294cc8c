#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/OpenCardDevice.h"

namespace tk6200 {

struct CapacityResult {
  bool ran = false;           // false: refused or the card could not be opened; see message
  bool full = false;          // every free cluster gave back what was written to it
  uint64_t claimedBytes = 0;  // the volume's size
  uint64_t usableBytes = 0;   // the bytes from the volume's start that hold data
  uint64_t testedBytes = 0;   // the free space written and read back
  std::string message;
};

// Whether a sector holds the capacity test's pattern (left in free clusters after it).
bool IsCapacityPattern(const uint8_t* sector);

// Progress: bytes done of the total, for writing and for reading back.
using CapacityProgress = std::function<void(const char* stage, uint64_t done, uint64_t total)>;

// Writes a pattern that names each sector over every free cluster of the card, reads it
// back and tells how much of the card really holds data: fake cards claim more than
// they have and wrap writes round to their start. Only a card whose data area holds
// nothing but PROFILE.INI and play lists is taken. The FAT, FSInfo and folders are never
// written: stopping at any point leaves the file system as it was. Where a wrapped write
// reached the boot sectors, FAT or a file, those are written back as they were read.
CapacityResult CheckCapacity(const std::string& path, const DeviceOpener& opener = OpenCardDevice,
                             const CapacityProgress& progress = {});

}  // namespace tk6200
