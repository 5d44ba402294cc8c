/*
 * Passes the list box's selections and double clicks and the presses of the buttons to logic_,
 * then draws the logic's state again with ShowState. The dialog keeps no lines or selection of its
 * own. Buttons are matched to the logic by their position in groupButtonIds_, so the order must be
 * the same on both sides.
 */
#include "win32/ListEditorDialog.h"

#include <algorithm>

#include "platform/windows/WideText.h"
#include "win32/ListBoxLines.h"

namespace tk6200::win32 {

ListEditorDialog::ListEditorDialog(HINSTANCE instance, ui::ListEditorLogic& logic, int dialogId,
                                   int listId, std::vector<int> groupButtonIds)
    : instance_(instance),
      logic_(logic),
      dialogId_(dialogId),
      listId_(listId),
      groupButtonIds_(std::move(groupButtonIds)),
      // Made once: a tooltip keeps its control's place, so the vector never grows.
      toolTips_(groupButtonIds_.size()) {}

void ListEditorDialog::Run(HWND owner) {
  RunModal(instance_, dialogId_, owner);
}

bool ListEditorDialog::OnInitDialog() {
  for (std::size_t index = 0; index < groupButtonIds_.size(); ++index)
    toolTips_[index].Attach(dialog_, groupButtonIds_[index]);
  ShowState();
  return true;
}

bool ListEditorDialog::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND || LOWORD(wParam) != listId_) return false;
  // Read from the control, as the notification carries no line; a double click without a selected
  // line does nothing.
  const auto line = SelectedListLine(GetDlgItem(dialog_, listId_));
  if (HIWORD(wParam) == LBN_SELCHANGE) {
    // ShowState may set the selection with LB_SETCURSEL, which raises no LBN_SELCHANGE, so this
    // does not call itself again.
    logic_.SelectionChanged(line);
    ShowState();
  } else if (HIWORD(wParam) == LBN_DBLCLK && line) {
    logic_.LineActivated(*line);
    ShowState();
  }
  return true;
}

bool ListEditorDialog::OnClicked(int id) {
  if (id == IDOK) {
    // A save that fails falls through to ShowState and keeps the dialog open.
    if (logic_.SaveFile()) {
      EndDialog(dialog_, IDOK);
      return true;
    }
  } else if (id == IDCANCEL) {
    if (logic_.MayClose()) EndDialog(dialog_, IDCANCEL);
    return true;
  } else {
    const auto button = std::find(groupButtonIds_.begin(), groupButtonIds_.end(), id);
    if (button == groupButtonIds_.end()) return false;
    logic_.PressGroupButton(static_cast<std::size_t>(button - groupButtonIds_.begin()));
  }
  ShowState();
  return true;
}

void ListEditorDialog::ShowState() {
  ShowListLines(GetDlgItem(dialog_, listId_), logic_.Lines(), logic_.Selected());
  const std::vector<ui::ListEditorButton> states = logic_.GroupButtons();
  // Stops at the shorter of the two lists, so neither is read past its end.
  for (std::size_t index = 0; index < states.size() && index < groupButtonIds_.size(); ++index) {
    EnableWindow(GetDlgItem(dialog_, groupButtonIds_[index]), states[index].enabled);
    toolTips_[index].SetText(states[index].toolTip);
  }
  SetWindowTextW(dialog_, WideFromUtf8(logic_.Title()).c_str());
}

}  // namespace tk6200::win32
