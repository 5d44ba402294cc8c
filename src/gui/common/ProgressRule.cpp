/*
 * Turns elapsed time, an open question and an amount of work into what a progress display shows.
 */
#include "gui/common/ProgressRule.h"

#include <algorithm>

namespace tk6200::gui {

int PerMille(const WorkAmount& amount) {
  if (amount.total == 0) return 0;
  // Capped at the total, so 12 of 10 units gives 1000 and not 1200.
  uint64_t done = std::min(amount.done, amount.total);
  return static_cast<int>(done * 1000 / amount.total);
}

ProgressView ProgressRule::Decide(int64_t elapsedMs, bool questionOpen,
                                  const std::optional<WorkAmount>& amount) const {
  // With the default delay, 999 ms still shows nothing and 1000 ms does.
  if (questionOpen || elapsedMs < delayMs_) return {};
  if (!amount || amount->total == 0) return {ProgressView::Kind::kBusy, 0};
  return {ProgressView::Kind::kBar, PerMille(*amount)};
}

}  // namespace tk6200::gui
