#pragma once

#include <string>

#include "app/OperationLog.h"
#include "app/UserInteraction.h"
#include "card/CardGuard.h"
#include "platform/OpenCardDevice.h"

namespace tk6200 {

// The card operations, one per job. Each checks the card first (the card guard), asks
// its confirmation through ui where it has one, logs on the pane, and tells every
// outcome through ui. Files are given by path; choosing them is the caller's. The opener
// reaches the card (tests put a fault-injecting device there).

// Formats the card FAT32 and removes everything but its label; true when the card was
// prepared ("Please remove disk/memory card!").
bool FormatCard(const CardChoice& card, StatusPane* pane, UserInteraction& ui,
                const DeviceOpener& opener = OpenCardDevice);

// "Transfer file": formats the card, puts the profile collection on it as PROFILE.INI
// first in the root folder after the label, with nothing else.
bool TransferProfile(const CardChoice& card, const std::string& profilePath, StatusPane* pane,
                     UserInteraction& ui, const DeviceOpener& opener = OpenCardDevice);

// The clean stage alone, for a card whose PROFILE.INI came by other means: asks first,
// then puts PROFILE.INI (when the card has one) first and removes every other entry.
bool TidyCard(const CardChoice& card, StatusPane* pane, UserInteraction& ui,
              const DeviceOpener& opener = OpenCardDevice);

// Writes the firmware image raw at card sector 4096. True when the image was written.
bool WriteFirmware(const CardChoice& card, const std::string& imagePath, StatusPane* pane,
                   UserInteraction& ui, const DeviceOpener& opener = OpenCardDevice);

// Copies the play list into the card's root folder under its own name, asking before it
// replaces a file there. True when the play list was copied.
bool TransferPlayList(const CardChoice& card, const std::string& listPath, UserInteraction& ui,
                      const DeviceOpener& opener = OpenCardDevice);

// PrepareCard is FormatCard for an empty profile path, else TransferProfile.
bool PrepareCard(const CardChoice& card, const std::string& profilePath, StatusPane* pane,
                 UserInteraction& ui, const DeviceOpener& opener = OpenCardDevice);

}  // namespace tk6200
