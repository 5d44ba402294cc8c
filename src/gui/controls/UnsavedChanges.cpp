/*
 * Asks before unsaved changes are dropped: unchanged content passes without a box, otherwise only
 * a Yes returns true.
 */
#include "gui/controls/UnsavedChanges.h"

namespace tk6200::controls {

bool UnsavedChanges::MayDiscard(UserInteraction& ui, const std::string& what) const {
  if (!changed_) return true;
  return ui.MessageBox("The changes to " + what + " are not saved.\nClose without saving them?",
                       MsgButtons::YesNo, MsgIcon::Warning) == MsgResult::Yes;
}

}  // namespace tk6200::controls
