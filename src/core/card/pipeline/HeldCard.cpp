/*
 * Keeps one real device open and hands out light handles that share it. The first call of the lent
 * opener makes the real open; later calls for the same path only wrap the device again, each loan
 * with its own position and closed flag. Release ends the arrangement for the card and for
 * requests still to come.
 */
#include "card/pipeline/HeldCard.h"

#include <cerrno>

namespace tk6200 {
namespace {

// A handle lent from the held card. It behaves as a handle of its own would: after its
// Close it transfers nothing, and a read-only loan refuses writes.
class LentDevice : public BlockDevice {
 public:
  LentDevice(std::shared_ptr<BlockDevice> device, bool writable, int lockError)
      : device_(std::move(device)), writable_(writable), lockError_(lockError) {}

  int Lock() override { return Usable() ? lockError_ : EBADF; }
  int Unlock() override { return Usable() ? 0 : EBADF; }
  int Dismount() override { return Usable() ? device_->Dismount() : EBADF; }
  int Eject() override { return Usable() ? device_->Eject() : EBADF; }
  int Flush() override { return Usable() ? device_->Flush() : EBADF; }
  bool Close() override {
    bool wasOpen = !closed_;
    closed_ = true;
    return wasOpen;
  }
  int Seek(int64_t offset) override {
    if (!Usable()) return EBADF;
    if (offset < 0) return EINVAL;
    position_ = static_cast<uint64_t>(offset);
    return 0;
  }
  // ReadAt zeroes the count first, so the position moves by exactly what was transferred, even on
  // an error: from 512, a read that fails after 1,024 bytes leaves it at 1,536. A refused read
  // does not move it.
  int Read(void* buffer, size_t length, size_t* done) override {
    int rc = ReadAt(position_, buffer, length, done);
    position_ += *done;
    return rc;
  }
  int Write(const void* buffer, size_t length, size_t* done) override {
    int rc = WriteAt(position_, buffer, length, done);
    position_ += *done;
    return rc;
  }
  int ReadAt(uint64_t offset, void* buffer, size_t length, size_t* done) override {
    *done = 0;
    return Usable() ? device_->ReadAt(offset, buffer, length, done) : EBADF;
  }
  // The loan's own flag decides here, even though the shared device may be open for writing.
  int WriteAt(uint64_t offset, const void* buffer, size_t length, size_t* done) override {
    *done = 0;
    if (!Usable() || !writable_) return EBADF;
    return device_->WriteAt(offset, buffer, length, done);
  }
  uint64_t Size() const override { return device_->Size(); }
  uintptr_t HandleValue() const override { return device_->HandleValue(); }

 private:
  bool Usable() const { return !closed_; }

  std::shared_ptr<BlockDevice> device_;
  bool writable_;
  int lockError_;
  bool closed_ = false;
  uint64_t position_ = 0;
};

}  // namespace

// An empty opener is replaced by the system's one, so later calls through opener_ need no check.
HeldCard::HeldCard(DeviceOpener opener)
    : opener_(opener ? std::move(opener) : DeviceOpener(OpenCardDevice)) {}

HeldCard::~HeldCard() {
  Release();
}

// The returned function captures this object, so it must not be called once the HeldCard is gone.
DeviceOpener HeldCard::Opener() {
  return [this](const std::string& path, bool readWrite) { return Lend(path, readWrite); };
}

// Marked as tried before the result is known: a failed open is remembered and not repeated for
// later loans.
void HeldCard::OpenFirst(const std::string& path) {
  tried_ = true;
  path_ = path;
  OpenResult opened = opener_(path, true);
  ++openCount_;
  if (opened.device) {
    writable_ = true;
    // A failed lock does not fail the open; each loan's Lock passes the error on, and the step
    // decides.
    lockError_ = opened.device->Lock();
    locked_ = lockError_ == 0;
    device_ = std::move(opened.device);
    return;
  }
  // ENODEV stands in when the opener gave no reason, so a missing device never comes with error 0.
  writeError_ = opened.error != 0 ? opened.error : ENODEV;
  // A card that only reads still answers the volume query, as it always did.
  opened = opener_(path, false);
  ++openCount_;
  if (opened.device) device_ = std::move(opened.device);
}

// The order matters: a released holder refuses every path, and path_ is only set once OpenFirst
// has run.
OpenResult HeldCard::Lend(const std::string& path, bool readWrite) {
  if (released_) return OpenResult{nullptr, EBADF};
  if (!tried_) OpenFirst(path);
  if (path != path_) return opener_(path, readWrite);
  if (!device_) return OpenResult{nullptr, writeError_};
  if (readWrite && !writable_) return OpenResult{nullptr, writeError_};
  return OpenResult{std::make_unique<LentDevice>(device_, readWrite, lockError_), 0};
}

// Can be called again, as the destructor does after an explicit call: with no device left it just
// returns true.
bool HeldCard::Release() {
  released_ = true;
  if (!device_) return true;
  // A step that stopped early may have left writes unflushed.
  if (writable_) device_->Flush();
  if (locked_) device_->Unlock();
  locked_ = false;
  bool closed = device_->Close();
  // Drops only this reference; a loan still around keeps the closed device object alive.
  device_.reset();
  return closed;
}

}  // namespace tk6200
