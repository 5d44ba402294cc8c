#pragma once

#include <windows.h>
#undef MessageBox

#include <string>

#include "profiles/ProfileRec.h"
#include "ui/UserInteraction.h"
#include "ui/profiles/ProfileCollectionLogic.h"

namespace tk6200::win32 {

// The profile collection dialog (dialog 131) on the toolkit-neutral collection logic: it
// passes selections and button presses in, shows the lines, buttons and title again, and
// runs the profile editor when the logic asks for it.
class ProfileCollectionDialog {
 public:
  ProfileCollectionDialog(HINSTANCE instance, UserInteraction& ui);
  // An empty path: a new collection. Returns the reading's message.
  std::string OpenCollection(const std::string& path) { return logic_.OpenCollection(path); }
  void Run(HWND owner);

 private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  bool OnCommand(int id, int code);
  void TakeSelection();
  void ShowState();
  bool RunEditor(ProfileRec& record);

  HINSTANCE instance_;
  UserInteraction& ui_;
  HWND dialog_ = nullptr;
  ui::ProfileCollectionLogic logic_;
};

}  // namespace tk6200::win32
