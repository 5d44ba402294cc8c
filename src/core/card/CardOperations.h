#pragma once

#include <string>

#include "app/StatusLog.h"
#include "app/UserInteraction.h"
#include "card/CardGuard.h"

namespace tk6200 {

// "Format" (empty profile path) and "Transfer file": format the card, seed PROFILE.INI,
// place it first and remove everything else. Every outcome is told through ui and pane.
void PrepareCard(const CardChoice& card, const std::string& profilePath, StatusPane* pane,
                 UserInteraction& ui);

// The "Transfer file" button: guard, profile choice, then PrepareCard.
void TransferProfileButton(const CardChoice& card, StatusPane* pane, UserInteraction& ui);

// The "Transfer" button: guard, firmware image choice, raw write at card sector 4096.
void TransferFirmwareButton(const CardChoice& card, StatusPane* pane, UserInteraction& ui);

// The "Transfer list" button: guard, play list choice, copy into the card's root folder.
void TransferPlayListButton(const CardChoice& card, UserInteraction& ui);

}  // namespace tk6200
