#pragma once

#include <string>

#include "app/StatusPane.h"
#include "app/UserInteraction.h"
#include "card/CardGuard.h"

namespace tk6200::gui {

// The card work behind the main window's buttons: the only place the desktop program
// calls the core's card operations. Each runs on a working thread; ui hands every
// question to the user-interface thread and pane takes the log lines from any thread.
namespace card_jobs {

void Format(const CardChoice& card, StatusPane& pane, UserInteraction& ui);
void TransferProfile(const CardChoice& card, StatusPane& pane, UserInteraction& ui);
void TransferFirmware(const CardChoice& card, StatusPane& pane, UserInteraction& ui);
void TransferPlayList(const CardChoice& card, StatusPane& pane, UserInteraction& ui);

}  // namespace card_jobs
}  // namespace tk6200::gui
