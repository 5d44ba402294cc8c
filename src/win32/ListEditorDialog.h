#pragma once

#include <windows.h>
#undef MessageBox

#include <vector>

#include "ui/ListEditorLogic.h"
#include "win32/ControlToolTip.h"
#include "win32/ModalDialog.h"

namespace tk6200::win32 {

// The face of a list editor's dialog resource: a list box, a group of buttons beside it,
// "Save file" (IDOK) and "Cancel" (IDCANCEL). It passes selections and presses to the logic
// and shows the lines, the buttons (greyed out with their reasons) and the title again.
class ListEditorDialog : public ModalDialog {
 public:
  void Run(HWND owner);

 protected:
  // `logic` is a member of the derived dialog; `groupButtonIds` are the ids of the group's
  // buttons in the logic's order.
  ListEditorDialog(HINSTANCE instance, ui::ListEditorLogic& logic, int dialogId, int listId,
                   std::vector<int> groupButtonIds);

  HINSTANCE instance_;

 private:
  bool OnInitDialog() override;
  bool OnClicked(int id) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void ShowState();

  ui::ListEditorLogic& logic_;
  int dialogId_;
  int listId_;
  std::vector<int> groupButtonIds_;
  std::vector<ControlToolTip> toolTips_;
};

}  // namespace tk6200::win32
