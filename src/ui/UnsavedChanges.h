#pragma once

#include <string>

#include "ui/UserInteraction.h"

namespace tk6200::ui {

// Whether an editor holds changes that are not saved, and the question asked before
// they would be dropped. The question's default answer is No: Enter keeps the work.
class UnsavedChanges {
 public:
  void Changed() { changed_ = true; }
  void Saved() { changed_ = false; }
  bool Any() const { return changed_; }
  // True when leaving may go on: nothing changed, or the person chose to drop the
  // changes to `what` (a file name, or a description of a new file).
  bool MayDiscard(UserInteraction& ui, const std::string& what) const;

 private:
  bool changed_ = false;
};

}  // namespace tk6200::ui
