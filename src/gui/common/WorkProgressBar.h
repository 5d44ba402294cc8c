#pragma once

#include <QProgressBar>

#include "gui/common/ProgressRule.h"

namespace tk6200::gui {

// A progress bar that shows a ProgressView: empty when idle, filled to the amount done,
// or a block that moves to and fro when the amount is not known. The moving block is
// drawn here, the same under every style (some styles draw an unknown amount as a full,
// still bar, which reads as "done").
class WorkProgressBar : public QProgressBar {
  Q_OBJECT

 public:
  explicit WorkProgressBar(QWidget* parent = nullptr);

  // Called on a timer: a busy view moves the block one step on.
  void Show(const ProgressView& view);
  const ProgressView& Shown() const { return view_; }
  // Where the busy block is, 0 to kBusySteps - 1.
  int BusyStep() const { return busyStep_; }
  static constexpr int kBusySteps = 40;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ProgressView view_;
  int busyStep_ = 0;
};

}  // namespace tk6200::gui
