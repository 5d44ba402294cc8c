#pragma once

#include <QObject>

#include "ui/ThreadedInteraction.h"

namespace tk6200::gui {

// The working thread's interaction in the Qt program: questions and status lines run on
// the thread of `context` (the user-interface thread) through a blocking queued call.
class GuiThreadInteraction : public ui::ThreadedInteraction {
 public:
  GuiThreadInteraction(UserInteraction& target, QObject* context);
};

}  // namespace tk6200::gui
