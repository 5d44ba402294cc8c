#pragma once

#include <windows.h>
#undef MessageBox

#include <string>

#include "ui/UserInteraction.h"
#include "ui/playlist/PlayListLogic.h"
#include "win32/ControlToolTip.h"

namespace tk6200::win32 {

// The play list editor (dialog 132) on the toolkit-neutral play list logic: it passes
// selections and button presses in and shows the lines, buttons and title again.
class PlayListDialog {
 public:
  PlayListDialog(HINSTANCE instance, UserInteraction& ui) : instance_(instance), logic_(ui) {}
  // Returns the reading's message.
  std::string OpenPlayList(const std::string& path) { return logic_.OpenPlayList(path); }
  void Run(HWND owner);

 private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  bool OnCommand(int id, int code);
  void ShowState();

  HINSTANCE instance_;
  HWND dialog_ = nullptr;
  // A greyed-out "Add" says why.
  ControlToolTip addToolTip_;
  ui::PlayListLogic logic_;
};

}  // namespace tk6200::win32
