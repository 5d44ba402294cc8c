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
  DialogBoxParamW(instance_, MAKEINTRESOURCEW(dialogId_), owner, DialogProc,
                  reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK ListEditorDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<ListEditorDialog*>(lParam);
    self->dialog_ = dialog;
    for (std::size_t index = 0; index < self->groupButtonIds_.size(); ++index)
      self->toolTips_[index].Attach(dialog, self->groupButtonIds_[index]);
    self->ShowState();
    return TRUE;
  }
  auto* self = reinterpret_cast<ListEditorDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (self == nullptr || message != WM_COMMAND) return FALSE;
  return self->OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
}

bool ListEditorDialog::OnCommand(int id, int code) {
  if (id == listId_) {
    const auto line = SelectedListLine(GetDlgItem(dialog_, listId_));
    if (code == LBN_SELCHANGE) {
      logic_.SelectionChanged(line);
      ShowState();
    } else if (code == LBN_DBLCLK && line) {
      logic_.LineActivated(*line);
      ShowState();
    }
    return true;
  }
  if (code != BN_CLICKED) return false;
  if (id == IDOK) {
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
  for (std::size_t index = 0; index < states.size() && index < groupButtonIds_.size(); ++index) {
    EnableWindow(GetDlgItem(dialog_, groupButtonIds_[index]), states[index].enabled);
    toolTips_[index].SetText(states[index].toolTip);
  }
  SetWindowTextW(dialog_, WideFromUtf8(logic_.Title()).c_str());
}

}  // namespace tk6200::win32
