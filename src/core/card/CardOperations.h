#pragma once

#include <string>

#include "app/OperationLog.h"
#include "app/UserInteraction.h"
#include "card/CardGuard.h"

namespace tk6200 {

// "Format" (empty profile path) and "Transfer file": format the card, seed PROFILE.INI,
// place it first and remove everything else. Every outcome is told through ui and pane;
// true when the card was prepared ("Please remove disk/memory card!").
bool PrepareCard(const CardChoice& card, const std::string& profilePath, StatusPane* pane,
                 UserInteraction& ui);

// The clean stage alone, for a card whose PROFILE.INI came by other means: asks first,
// then puts PROFILE.INI (when the card has one) first and removes every other entry.
bool TidyCard(const CardChoice& card, StatusPane* pane, UserInteraction& ui);

// The "Transfer file" button: guard, profile choice, then PrepareCard.
bool TransferProfileButton(const CardChoice& card, StatusPane* pane, UserInteraction& ui);

// The "Transfer" button: guard, firmware image choice, raw write at card sector 4096.
// True when the image was written.
bool TransferFirmwareButton(const CardChoice& card, StatusPane* pane, UserInteraction& ui);

// The "Transfer list" button: guard, play list choice, copy into the card's root folder.
// True when the play list was copied.
bool TransferPlayListButton(const CardChoice& card, UserInteraction& ui);

}  // namespace tk6200
