#pragma once

#include <string>

#include "app/OperationLog.h"
#include "card/CardGuard.h"
#include "card/pipeline/CardJob.h"
#include "ui/UserInteraction.h"

namespace tk6200::ui {

// A card job as a person starts it: the plan, its refusal shown or its questions asked
// (Yes/No, the erase question with No as its default), the run under the wait cursor
// with its progress, then its closing message. True when the job was done.
bool AskAndRunCardJob(CardJobKind job, const CardChoice& card, const std::string& inputPath,
                      StatusPane* pane, UserInteraction& ui,
                      const DeviceOpener& opener = OpenCardDevice);

// The jobs by name, for their callers and tests.
bool FormatCard(const CardChoice& card, StatusPane* pane, UserInteraction& ui,
                const DeviceOpener& opener = OpenCardDevice);
bool TransferProfile(const CardChoice& card, const std::string& profilePath, StatusPane* pane,
                     UserInteraction& ui, const DeviceOpener& opener = OpenCardDevice);
// FormatCard for an empty profile path, else TransferProfile.
bool PrepareCard(const CardChoice& card, const std::string& profilePath, StatusPane* pane,
                 UserInteraction& ui, const DeviceOpener& opener = OpenCardDevice);
bool TidyCard(const CardChoice& card, StatusPane* pane, UserInteraction& ui,
              const DeviceOpener& opener = OpenCardDevice);
bool WriteFirmware(const CardChoice& card, const std::string& imagePath, StatusPane* pane,
                   UserInteraction& ui, const DeviceOpener& opener = OpenCardDevice);
bool TransferPlayList(const CardChoice& card, const std::string& listPath, UserInteraction& ui,
                      const DeviceOpener& opener = OpenCardDevice);

// The main window's four card buttons: each checks the card, asks for its file where it
// needs one (the card before the file), then runs its job. They run on a working thread;
// ui hands every question to the user-interface thread and pane takes the log lines from
// any thread.
void FormatButton(const CardChoice& card, StatusPane& pane, UserInteraction& ui);
void TransferFileButton(const CardChoice& card, StatusPane& pane, UserInteraction& ui);
void TransferFirmwareButton(const CardChoice& card, StatusPane& pane, UserInteraction& ui);
void TransferListButton(const CardChoice& card, StatusPane& pane, UserInteraction& ui);

}  // namespace tk6200::ui
