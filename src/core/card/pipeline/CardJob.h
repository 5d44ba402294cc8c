#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/OperationLog.h"
#include "card/CardGuard.h"
#include "card/CardResult.h"
#include "device/BlockDevice.h"
#include "platform/OpenCardDevice.h"

namespace tk6200 {

// The card jobs behind the main window's buttons and the command line's card commands.
// Each comes in two steps: PlanCardJob reads the card and the input file and tells what
// the job would do (its refusal, or the questions to put first) without writing
// anything; RunCardJob does the planned work, logs on the pane and reports how far it is.
// The person is asked between the two, by the program's face, never here.
enum class CardJobKind {
  kFormat,           // formats the card FAT32 and removes everything but its label
  kTransferProfile,  // "Transfer file": formats, then the collection as PROFILE.INI first
  kTidy,             // keeps PROFILE.INI first in the root folder and removes the rest
  kFirmware,         // writes the firmware image raw at card sector 4096
  kPlayList,         // copies the play list into the root folder under its own name
};

struct CardQuestion {
  std::string text;
  // The question before erasing recordings that no archive holds: No is its default,
  // and the command line wants a flag of its own for it.
  bool erasesRecordings = false;
};

struct CardPlan {
  CardJobKind job = CardJobKind::kFormat;
  CardChoice card;
  std::string inputPath;  // the profile, firmware image or play list; empty for the others
  CardOutcome refusal;    // not Ok: the job must not run; the message says why
  std::vector<CardQuestion> questions;  // all answered Yes, in order, before the run
  std::string cardFingerprint;          // the card as it was planned for
  bool Refused() const { return !refusal.Succeeded(); }
};

// done of total units of work; the card jobs cannot be stopped half-way.
using CardProgress = std::function<void(uint64_t done, uint64_t total)>;

// Writes nothing. The opener reaches the card (tests put a fault-injecting device there).
CardPlan PlanCardJob(CardJobKind job, const CardChoice& card, const std::string& inputPath = {},
                     const DeviceOpener& opener = OpenCardDevice);

// Runs a plan that was not refused and whose questions were answered Yes; a card that
// changed since the plan is refused. The outcome's message is for the person: the
// failure and its reason, or "Please remove disk/memory card!" after a format or tidy.
CardOutcome RunCardJob(const CardPlan& plan, StatusPane* pane, const CardProgress& progress = {},
                       const DeviceOpener& opener = OpenCardDevice);

// The two families, each planned and run in a file of its own: format, "Transfer file" and
// tidy (PrepareCard.cpp); firmware and play list (CardTransfers.cpp). The plan they get
// has its job, card and input filled in.
void PlanPrepareJob(CardPlan& plan);
CardOutcome RunPrepareJob(const CardPlan& plan, StatusPane* pane, const CardProgress& progress,
                          const DeviceOpener& opener);
void PlanTransferJob(CardPlan& plan, const DeviceOpener& opener);
CardOutcome RunTransferJob(const CardPlan& plan, StatusPane* pane, const DeviceOpener& opener);

}  // namespace tk6200
