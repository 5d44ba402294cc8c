#pragma once

#include <cstdint>

#include "device/BlockDevice.h"

namespace tk6200::fat {

// Whole-sector transfers on a volume, 512 bytes each. Statuses: 0 success, 1 the
// position was refused, 2 the transfer failed.
class SectorIo {
 public:
  virtual ~SectorIo() = default;
  virtual uint16_t ReadSectors(uint32_t sector, uint32_t count, void* buffer) = 0;
  virtual uint16_t WriteSectors(uint32_t sector, uint32_t count, const void* buffer) = 0;
};

// Sector transfers straight on a device, without a log; the errno of the last failure
// is kept for callers that report it.
class DeviceSectors : public SectorIo {
 public:
  explicit DeviceSectors(BlockDevice& device) : device_(device) {}
  uint16_t ReadSectors(uint32_t sector, uint32_t count, void* buffer) override;
  uint16_t WriteSectors(uint32_t sector, uint32_t count, const void* buffer) override;
  int LastError() const { return lastError_; }

 private:
  BlockDevice& device_;
  int lastError_ = 0;
};

}  // namespace tk6200::fat
