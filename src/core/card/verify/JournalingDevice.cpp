/*
 * Passes transfers on to an inner device and notes each successful write in a shared journal. The
 * opener wraps devices opened for writing, and the journal, being shared, can outlive them. Since
 * plain writes carry no offset, the position is tracked through every seek and transfer.
 */
#include "card/verify/JournalingDevice.h"

namespace tk6200 {

JournalingDevice::JournalingDevice(std::unique_ptr<BlockDevice> inner,
                                   std::shared_ptr<WriteJournal> journal)
    : inner_(std::move(inner)), journal_(std::move(journal)) {}

int JournalingDevice::Seek(int64_t offset) {
  int rc = inner_->Seek(offset);
  if (rc == 0) position_ = static_cast<uint64_t>(offset);
  return rc;
}

int JournalingDevice::Read(void* buffer, size_t length, size_t* done) {
  int rc = inner_->Read(buffer, length, done);
  position_ += *done;
  return rc;
}

int JournalingDevice::Write(const void* buffer, size_t length, size_t* done) {
  // Taken before the transfer moves position_, as the journal needs the offset where the data
  // starts.
  const uint64_t at = position_;
  int rc = inner_->Write(buffer, length, done);
  position_ += *done;
  if (rc == 0) Record(at, buffer, *done);
  return rc;
}

int JournalingDevice::ReadAt(uint64_t offset, void* buffer, size_t length, size_t* done) {
  int rc = inner_->ReadAt(offset, buffer, length, done);
  position_ = offset + *done;
  return rc;
}

int JournalingDevice::WriteAt(uint64_t offset, const void* buffer, size_t length, size_t* done) {
  int rc = inner_->WriteAt(offset, buffer, length, done);
  position_ = offset + *done;
  if (rc == 0) Record(offset, buffer, *done);
  return rc;
}

void JournalingDevice::Record(uint64_t offset, const void* buffer, size_t done) {
  if (done == 0) return;
  // With 512-byte sectors, 24 bytes at offset 1000 end at 1024 but start inside sector 1, so the
  // journal reads that sector back through the inner device, not through this wrapper.
  const bool partial =
      offset % WriteJournal::kSectorBytes != 0 || (offset + done) % WriteJournal::kSectorBytes != 0;
  journal_->Record(offset, buffer, done, inner_.get());
  // Reading the partial sectors moved the inner device: the next transfer goes on here.
  if (partial) inner_->Seek(static_cast<int64_t>(position_));
}

DeviceOpener JournalingOpener(DeviceOpener opener, std::shared_ptr<WriteJournal> journal) {
  return [opener = std::move(opener), journal](const std::string& path, bool readWrite) {
    OpenResult opened = opener(path, readWrite);
    // A failed open also goes back unwrapped, with its error intact.
    if (opened.device == nullptr || !readWrite) return opened;
    return OpenResult{std::make_unique<JournalingDevice>(std::move(opened.device), journal), 0};
  };
}

}  // namespace tk6200
