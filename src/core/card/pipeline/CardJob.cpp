#include "card/pipeline/CardJob.h"

#include "card/operations/CardMessages.h"
#include "card/pipeline/CardFingerprint.h"

namespace tk6200 {
namespace {

bool IsTransfer(CardJobKind job) {
  return job == CardJobKind::kFirmware || job == CardJobKind::kPlayList;
}

}  // namespace

CardPlan PlanCardJob(CardJobKind job, const CardChoice& card, const std::string& inputPath,
                     const DeviceOpener& opener) {
  CardPlan plan;
  plan.job = job;
  plan.card = card;
  plan.inputPath = inputPath;
  if (IsTransfer(job))
    PlanTransferJob(plan, opener);
  else
    PlanPrepareJob(plan);
  if (!plan.Refused()) plan.cardFingerprint = TakeCardFingerprint(card.root);
  return plan;
}

CardOutcome RunCardJob(const CardPlan& plan, StatusPane* pane, const CardProgress& progress,
                       const DeviceOpener& opener) {
  if (plan.Refused()) return plan.refusal;
  // The questions were asked about the card as planned: another card, or one written to
  // in the meantime, could hold what the person did not agree to lose.
  if (TakeCardFingerprint(plan.card.root) != plan.cardFingerprint)
    return {CardResult::kCardChanged, kCardChangedText};
  return IsTransfer(plan.job) ? RunTransferJob(plan, pane, opener)
                              : RunPrepareJob(plan, pane, progress, opener);
}

}  // namespace tk6200
