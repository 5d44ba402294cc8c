#pragma once

#include <functional>

namespace tk6200::gui {

// Runs work on a thread of its own while the calling (user-interface) thread keeps
// handling events, so that windows repaint and timers fire; returns when the work is
// done. Whatever the work asks of the user must reach the user-interface thread through
// a GuiThreadInteraction; lines for the status pane through StatusPaneView::Append.
void RunInBackground(const std::function<void()>& work);

}  // namespace tk6200::gui

#include <QString>
#include <cstdint>
#include <optional>

class QWidget;

namespace tk6200::gui {

class GuiThreadInteraction;

// How far a piece of work is: done of total units.
struct WorkAmount {
  uint64_t done = 0;
  uint64_t total = 0;
};

// RunInBackground with a progress dialog that appears once the work has taken about a
// second. poll tells how far the work is (nullopt or total 0: not known, the bar shows
// that it is busy). With stopper given the dialog offers Cancel, which asks the work to
// stop at its next safe point.
void RunWithProgressDialog(QWidget* parent, const QString& label, const std::function<void()>& work,
                           const std::function<std::optional<WorkAmount>()>& poll,
                           GuiThreadInteraction* stopper = nullptr);

// Fraction shown by a bar of 1000 steps for an amount (0 when nothing is known).
int PerMille(const WorkAmount& amount);

}  // namespace tk6200::gui
