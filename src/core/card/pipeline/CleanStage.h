#pragma once

#include <string>

#include "app/OperationLog.h"
#include "card/CardResult.h"
#include "card/verify/WriteVerifier.h"
#include "platform/OpenCardDevice.h"

namespace tk6200 {

// The clean stage of card preparation: opens the card raw, puts PROFILE.INI right after
// the label (when profilePath is not empty), removes every other root entry, moves the
// profile's first cluster down, writes the root directory and closes the card. Ok when the
// card is clean, else the failure with "Clear failed!" or "Directory Clear failed (ok if
// Windows 7)!" and its reason as the message. The closing "Please remove disk/memory card!" box is the
// caller's. With onlyIfPresent the profile is placed only when the card holds one;
// without one everything after the label is removed. With a verifier the card is opened
// through its opener, and everything the verifier journaled is read back before the card
// is let go; a card that does not give it back is not clean.
CardOutcome RunCleanStage(const std::string& drive, std::string profilePath, StatusPane* pane,
                          bool onlyIfPresent = false, const DeviceOpener& opener = OpenCardDevice,
                          WriteVerifier* verifier = nullptr);

}  // namespace tk6200
