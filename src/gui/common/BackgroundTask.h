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
#include <optional>

#include "gui/common/ProgressRule.h"

class QWidget;

namespace tk6200::gui {

class GuiThreadInteraction;

// RunInBackground with a progress dialog that appears once the work has taken about a
// second. poll tells how far the work is (nullopt or total 0: not known, the bar shows
// that it is busy). With stopper given the dialog offers Cancel, which asks the work to
// stop at its next safe point, and it steps out of the way of every question the work
// asks through the stopper: it hides while the question is open.
void RunWithProgressDialog(QWidget* parent, const QString& label, const std::function<void()>& work,
                           const std::function<std::optional<WorkAmount>()>& poll,
                           GuiThreadInteraction* stopper = nullptr);

}  // namespace tk6200::gui
