#pragma once

#include <string>

#include "ui/UserInteraction.h"
#include "ui/playlist/PlayListLogic.h"
#include "win32/ListEditorDialog.h"

namespace tk6200::win32 {

// The play list editor (dialog 132) on the toolkit-neutral play list logic.
class PlayListDialog : public ListEditorDialog {
 public:
  PlayListDialog(HINSTANCE instance, UserInteraction& ui);
  // Returns the reading's message.
  std::string OpenPlayList(const std::string& path) { return logic_.OpenPlayList(path); }

 private:
  ui::PlayListLogic logic_;
};

}  // namespace tk6200::win32
