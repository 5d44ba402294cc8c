#pragma once

#include <memory>

#include "card/verify/WriteJournal.h"
#include "device/BlockDevice.h"

namespace tk6200 {

// A card device that records every write that went through into a journal, so that
// what an operation wrote can be read back from the medium before the card is let go.
class JournalingDevice : public BlockDevice {
 public:
  JournalingDevice(std::unique_ptr<BlockDevice> inner, std::shared_ptr<WriteJournal> journal);

  int Lock() override { return inner_->Lock(); }
  int Unlock() override { return inner_->Unlock(); }
  int Dismount() override { return inner_->Dismount(); }
  int Eject() override { return inner_->Eject(); }
  int Flush() override { return inner_->Flush(); }
  bool Close() override { return inner_->Close(); }
  int Seek(int64_t offset) override;
  int Read(void* buffer, size_t length, size_t* done) override;
  int Write(const void* buffer, size_t length, size_t* done) override;
  int ReadAt(uint64_t offset, void* buffer, size_t length, size_t* done) override;
  int WriteAt(uint64_t offset, const void* buffer, size_t length, size_t* done) override;
  uint64_t Size() const override { return inner_->Size(); }
  uintptr_t HandleValue() const override { return inner_->HandleValue(); }

 private:
  void Record(uint64_t offset, const void* buffer, size_t done);

  std::unique_ptr<BlockDevice> inner_;
  std::shared_ptr<WriteJournal> journal_;
  uint64_t position_ = 0;
};

// An opener whose devices journal their writes; read-only opens are left as they are.
DeviceOpener JournalingOpener(DeviceOpener opener, std::shared_ptr<WriteJournal> journal);

}  // namespace tk6200
