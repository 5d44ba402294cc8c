/*
 * Ties a modal dialog to its C++ object: RunModal passes the object as the init parameter, and
 * DialogProc stores it in DWLP_USER before OnInitDialog runs, so messages caused by the setup
 * itself already reach the handlers.
 */
#include "win32/ModalDialog.h"

namespace tk6200::win32 {

INT_PTR ModalDialog::RunModal(HINSTANCE instance, int resourceId, HWND owner) {
  return DialogBoxParamW(instance, MAKEINTRESOURCEW(resourceId), owner, DialogProc,
                         reinterpret_cast<LPARAM>(this));
}

bool ModalDialog::OnMessage(UINT, WPARAM, LPARAM) {
  return false;
}

INT_PTR CALLBACK ModalDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<ModalDialog*>(lParam);
    self->dialog_ = dialog;
    if (!self->OnInitDialog()) EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  auto* self = reinterpret_cast<ModalDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  // WM_SETFONT and others come before WM_INITDIALOG, while the user data is still null.
  if (self == nullptr) return FALSE;
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    if (self->OnClicked(LOWORD(wParam))) return TRUE;
    if (LOWORD(wParam) == IDCANCEL) {
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    }
  }
  return self->OnMessage(message, wParam, lParam) ? TRUE : FALSE;
}

}  // namespace tk6200::win32
