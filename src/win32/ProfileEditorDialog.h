#pragma once

#include <windows.h>
#undef MessageBox

#include <optional>

#include "profiles/ProfileRec.h"
#include "profiles/ProfileTables.h"
#include "ui/UserInteraction.h"
#include "ui/profiles/ProfileEditorLogic.h"
#include "win32/ControlToolTip.h"
#include "win32/ModalDialog.h"

namespace tk6200::win32 {

// The editor of one recording profile (dialog 129) on the toolkit-neutral editor logic:
// it shows each list's entries, selection and state, passes choices and the name in, and
// leaves the checks of "Save" to the logic.
class ProfileEditorDialog : public ModalDialog {
 public:
  ProfileEditorDialog(HINSTANCE instance, UserInteraction& ui) : instance_(instance), ui_(ui) {}
  // True when the person saved; record then holds the edited values.
  bool Edit(HWND owner, ProfileRec& record);

 private:
  bool OnCommand(int id, int code);
  bool OnInitDialog() override;
  bool OnClicked(int id) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnSave();
  HWND List(ProfileField field) const;
  void ShowLists(bool refill);

  HINSTANCE instance_;
  UserInteraction& ui_;
  ProfileRec* record_ = nullptr;
  std::optional<ui::ProfileEditorLogic> logic_;
  ControlToolTip nameToolTip_;
};

// The control id of a field's list.
int ControlIdOf(ProfileField field);

}  // namespace tk6200::win32
