#pragma once

#include "device/BlockDevice.h"

namespace tk6200 {

// A card image: a regular file standing in for a card's volume.
class ImageDevice : public BlockDevice {
 public:
  ImageDevice(int fd, uint64_t size);
  ~ImageDevice() override;

  int Lock() override;
  int Unlock() override;
  int Dismount() override { return 0; }
  int Eject() override { return 0; }
  int Flush() override;
  bool Close() override;
  int Seek(int64_t offset) override;
  int Read(void* buffer, size_t length, size_t* done) override;
  int Write(const void* buffer, size_t length, size_t* done) override;
  int GiveBack(uint64_t offset, uint64_t length) override;
  uint64_t Size() const override { return size_; }
  uintptr_t HandleValue() const override { return static_cast<uintptr_t>(fd_); }

 protected:
  int fd_;
  uint64_t size_;
  int64_t position_ = 0;
  // Whether a write may still wait in the system's cache: a flush with nothing written
  // since the last one costs a journal round trip and changes nothing.
  bool unflushed_ = false;
};

}  // namespace tk6200
