#pragma once

#include <string>

#include "profiles/ProfileRec.h"
#include "ui/UserInteraction.h"
#include "ui/profiles/ProfileCollectionLogic.h"
#include "win32/ListEditorDialog.h"

namespace tk6200::win32 {

// The profile collection dialog (dialog 131) on the toolkit-neutral collection logic; it
// runs the profile editor when the logic asks for it.
class ProfileCollectionDialog : public ListEditorDialog {
 public:
  ProfileCollectionDialog(HINSTANCE instance, UserInteraction& ui);
  // An empty path: a new collection. Returns the reading's message.
  std::string OpenCollection(const std::string& path) { return logic_.OpenCollection(path); }

 private:
  bool RunEditor(ProfileRec& record);

  UserInteraction& ui_;
  ui::ProfileCollectionLogic logic_;
};

}  // namespace tk6200::win32
