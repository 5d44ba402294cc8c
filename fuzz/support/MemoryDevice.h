#pragma once

#include <cstdint>
#include <vector>

#include "platform/BlockDevice.h"

namespace tk6200::fuzz {

// A card held in memory: the input's bytes from the volume's start, zeros behind them up
// to the size it claims (so that a small input can describe a FAT32 volume of 64 MiB).
class MemoryDevice : public BlockDevice {
 public:
  MemoryDevice(const uint8_t* data, size_t size, uint64_t claimed)
      : bytes_(data, data + size), claimed_(claimed) {}
  int Lock() override { return 0; }
  int Unlock() override { return 0; }
  int Dismount() override { return 0; }
  int Eject() override { return 0; }
  int Flush() override { return 0; }
  bool Close() override { return true; }
  int Seek(int64_t offset) override;
  int Read(void* buffer, size_t length, size_t* done) override;
  int Write(const void* buffer, size_t length, size_t* done) override;
  uint64_t Size() const override { return claimed_; }
  uintptr_t HandleValue() const override { return 1; }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t claimed_;
  uint64_t position_ = 0;
};

}  // namespace tk6200::fuzz
