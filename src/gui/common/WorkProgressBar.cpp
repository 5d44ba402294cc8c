/*
 * Shows a ProgressView on a bar of 1000 steps: Show stores the view and sets the value, and
 * paintEvent draws the moving block over a bar held at 0.
 */
#include "gui/common/WorkProgressBar.h"

#include <QPainter>
#include <QStyleOptionProgressBar>

namespace tk6200::gui {

WorkProgressBar::WorkProgressBar(QWidget* parent) : QProgressBar(parent) {
  setRange(0, 1000);
  setValue(0);
}

void WorkProgressBar::Show(const ProgressView& view) {
  // Compares with the previous view, so it must run before view_ is replaced. A newly busy view
  // starts at step 0, and step 39 wraps to 0.
  if (view.kind == ProgressView::Kind::kBusy)
    busyStep_ = view_.kind == ProgressView::Kind::kBusy ? (busyStep_ + 1) % kBusySteps : 0;
  view_ = view;
  setValue(view.kind == ProgressView::Kind::kBar ? view.perMille : 0);
  update();
}

void WorkProgressBar::paintEvent(QPaintEvent* event) {
  QProgressBar::paintEvent(event);
  if (view_.kind != ProgressView::Kind::kBusy) return;
  // A block of a fifth of the groove, going right and back.
  const QRect groove = rect().adjusted(2, 2, -2, -2);
  const int blockWidth = std::max(4, groove.width() / 5);
  const int half = kBusySteps / 2;
  // Folds the steps into a way out and a way back: steps 10 and 30 both give 10, which puts the
  // block in the middle.
  const int step = busyStep_ < half ? busyStep_ : kBusySteps - busyStep_;
  const int left = groove.left() + (groove.width() - blockWidth) * step / half;
  QPainter painter(this);
  painter.fillRect(QRect(left, groove.top(), blockWidth, groove.height()),
                   palette().brush(QPalette::Highlight));
}

}  // namespace tk6200::gui
