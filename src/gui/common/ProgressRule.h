#pragma once

#include <cstdint>
#include <optional>

namespace tk6200::gui {

// How far a piece of work is: done of total units.
struct WorkAmount {
  uint64_t done = 0;
  uint64_t total = 0;
};

// Fraction shown by a bar of 1000 steps for an amount (0 when nothing is known).
int PerMille(const WorkAmount& amount);

// What a progress display shows at one moment of a job.
struct ProgressView {
  enum class Kind {
    kIdle,  // nothing: the job has not yet worked long, or it waits for the person
    kBusy,  // a moving indicator: work whose amount is not known
    kBar,   // a bar filled to perMille
  };
  Kind kind = Kind::kIdle;
  int perMille = 0;

  bool operator==(const ProgressView&) const = default;
};

// One rule for every progress display: work of a known amount shows a bar, work of an
// unknown amount a busy indicator, short work nothing; and while the job waits for an
// answer nothing shows, so no progress box stands over the question and no bar reads as
// "done" before the work has begun.
class ProgressRule {
 public:
  explicit ProgressRule(int64_t delayMs = kDefaultDelayMs) : delayMs_(delayMs) {}

  ProgressView Decide(int64_t elapsedMs, bool questionOpen,
                      const std::optional<WorkAmount>& amount) const;

  // Work that has run this long gets a progress display.
  static constexpr int64_t kDefaultDelayMs = 1000;

 private:
  int64_t delayMs_;
};

}  // namespace tk6200::gui
