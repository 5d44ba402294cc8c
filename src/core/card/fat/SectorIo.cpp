/*
 * Turns sector numbers into byte positions and reduces the device's error to status 0 or 2,
 * keeping the error itself.
 */
#include "card/fat/SectorIo.h"

#include "card/fat/FatFormat.h"

namespace tk6200::fat {

uint16_t DeviceSectors::ReadSectors(uint32_t sector, uint32_t count, void* buffer) {
  size_t done = 0;
  // Widened before multiplying: sector 8388608 already starts at 4 GiB, beyond 32 bits.
  lastError_ =
      device_.ReadAt(uint64_t{sector} * kSectorBytes, buffer, size_t{count} * kSectorBytes, &done);
  return lastError_ == 0 ? 0 : 2;
}

uint16_t DeviceSectors::WriteSectors(uint32_t sector, uint32_t count, const void* buffer) {
  size_t done = 0;
  lastError_ =
      device_.WriteAt(uint64_t{sector} * kSectorBytes, buffer, size_t{count} * kSectorBytes, &done);
  return lastError_ == 0 ? 0 : 2;
}

}  // namespace tk6200::fat
