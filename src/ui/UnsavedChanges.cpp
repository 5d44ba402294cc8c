/*
 * Lets unchanged work go without a question; otherwise any answer other than Yes refuses to drop
 * the changes.
 */
#include "ui/UnsavedChanges.h"

namespace tk6200::ui {

bool UnsavedChanges::MayDiscard(UserInteraction& ui, const std::string& what) const {
  if (!changed_) return true;
  return ui.MessageBox("The changes to " + what + " are not saved.\nClose without saving them?",
                       MsgButtons::kYesNo, MsgIcon::kWarning) == MsgResult::kYes;
}

}  // namespace tk6200::ui
