#include "win32/PlayListDialog.h"

#include "platform/windows/WideText.h"
#include "win32/ListBoxLines.h"
#include "win32/res/ResourceIds.h"

namespace tk6200::win32 {

void PlayListDialog::Run(HWND owner) {
  DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_PLAY_LIST), owner, DialogProc,
                  reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK PlayListDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<PlayListDialog*>(lParam);
    self->dialog_ = dialog;
    self->addToolTip_.Attach(dialog, IDC_PLAY_ADD);
    self->ShowState();
    return TRUE;
  }
  auto* self = reinterpret_cast<PlayListDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (self == nullptr || message != WM_COMMAND) return FALSE;
  return self->OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
}

bool PlayListDialog::OnCommand(int id, int code) {
  if (id == IDC_PLAY_LIST) {
    if (code == LBN_SELCHANGE) {
      logic_.SelectionChanged(SelectedListLine(GetDlgItem(dialog_, IDC_PLAY_LIST)));
      ShowState();
    }
    return true;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDC_PLAY_ADD:
      logic_.Add();
      break;
    case IDC_PLAY_DELETE:
      logic_.Delete();
      break;
    case IDC_PLAY_MOVE_UP:
      logic_.MoveUp();
      break;
    case IDC_PLAY_MOVE_DOWN:
      logic_.MoveDown();
      break;
    case IDOK:
      if (logic_.SaveFile()) {
        EndDialog(dialog_, IDOK);
        return true;
      }
      break;
    case IDCANCEL:
      if (logic_.MayClose()) EndDialog(dialog_, IDCANCEL);
      return true;
    default:
      return false;
  }
  ShowState();
  return true;
}

void PlayListDialog::ShowState() {
  ShowListLines(GetDlgItem(dialog_, IDC_PLAY_LIST), logic_.Lines(), logic_.Selected());
  const PlayListButtonStates states = logic_.Buttons();
  EnableWindow(GetDlgItem(dialog_, IDC_PLAY_ADD), states.add);
  addToolTip_.SetText(logic_.AddToolTip());
  EnableWindow(GetDlgItem(dialog_, IDC_PLAY_DELETE), states.remove);
  EnableWindow(GetDlgItem(dialog_, IDC_PLAY_MOVE_UP), states.moveUp);
  EnableWindow(GetDlgItem(dialog_, IDC_PLAY_MOVE_DOWN), states.moveDown);
  SetWindowTextW(dialog_, WideFromUtf8(logic_.Title()).c_str());
}

}  // namespace tk6200::win32
