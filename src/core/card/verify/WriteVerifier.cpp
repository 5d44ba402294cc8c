/*
 * Checks that a card holds what an operation wrote to it. Devices opened through the journaling
 * opener record their writes in a shared journal; afterwards a flush and a read-back compare the
 * card with it, and the verdict becomes a message, an optional log line and a bool. The
 * operation's writes must be finished before verification starts.
 */
#include "card/verify/WriteVerifier.h"

#include "app/TextFormat.h"
#include "card/verify/JournalingDevice.h"
#include "platform/OpenCardDevice.h"

namespace tk6200 {

// Members are initialised in the order the header declares them: journaled_ is built from plain_
// and journal_, so both must stay declared before it.
WriteVerifier::WriteVerifier(DeviceOpener opener, std::string what)
    : journal_(std::make_shared<WriteJournal>()),
      plain_(opener ? std::move(opener) : DeviceOpener(OpenCardDevice)),
      journaled_(JournalingOpener(plain_, journal_)),
      what_(std::move(what)) {}

bool WriteVerifier::Verify(BlockDevice& device, OperationLog* log) {
  // What the card's cache still holds must reach the medium before it is read back.
  device.Flush();
  ReadBackResult result = ReadBack(*journal_, device);
  const auto sector = static_cast<unsigned long long>(result.sector);
  if (result.ok) {
    message_ = FormatText("Verified: %s read back as written (%llu sectors).", what_.c_str(),
                          static_cast<unsigned long long>(result.compared));
  } else if (result.readError != 0) {
    message_ = FormatText("Verification FAILED: sector %llu cannot be read back (0x%08x). ", sector,
                          static_cast<unsigned>(result.readError)) +
               kReadBackFailedText;
  } else {
    message_ =
        FormatText("Verification FAILED: sector %llu reads back other than written. ", sector) +
        kReadBackFailedText;
  }
  if (log != nullptr) log->WriteLineOnNewLine(message_);
  return result.ok;
}

bool WriteVerifier::Verify(const std::string& drive, OperationLog* log) {
  // Opened through plain_, not journaled_, as this device only reads and has nothing to journal.
  OpenResult opened = plain_(drive, false);
  if (opened.device == nullptr) {
    message_ = FormatText("Verification FAILED: the card cannot be opened again (0x%08x). ",
                          static_cast<unsigned>(opened.error)) +
               kReadBackFailedText;
    if (log != nullptr) log->WriteLineOnNewLine(message_);
    return false;
  }
  bool ok = Verify(*opened.device, log);
  opened.device->Close();
  return ok;
}

}  // namespace tk6200
