#pragma once

#include <memory>
#include <string>

#include "app/OperationLog.h"
#include "card/verify/WriteJournal.h"
#include "device/BlockDevice.h"

namespace tk6200 {

// Said when what was written does not read back: the operation has failed.
inline constexpr const char* kReadBackFailedText =
    "The card does not give back what was written to it: it is failing or is not what it "
    "claims to be. Do not use it in the recorder.";

// Read-back verification of one card operation. Every device the operation opens for
// writing through Opener() journals its writes; Verify reads them back from the medium
// (after a flush; block devices are read unbuffered) and compares, before the card is
// ejected.
class WriteVerifier {
 public:
  // what: the things the operation wrote, for the log line ("the firmware image").
  WriteVerifier(DeviceOpener opener, std::string what);

  const DeviceOpener& Opener() const { return journaled_; }
  const WriteJournal& Journal() const { return *journal_; }

  // Flushes the device, reads back every journaled sector through it and logs
  // "Verified: ..." or the first sector that differs. True when everything matched.
  bool Verify(BlockDevice& device, OperationLog* log);
  // The same on a device opened read only for the purpose.
  bool Verify(const std::string& drive, OperationLog* log);

  // The log line of the last verification.
  const std::string& Message() const { return message_; }

 private:
  std::shared_ptr<WriteJournal> journal_;
  DeviceOpener plain_;
  DeviceOpener journaled_;
  std::string what_;
  std::string message_;
};

}  // namespace tk6200
