#pragma once

#include <windows.h>

namespace tk6200::win32 {

// A modal dialog of the program's resources together with its C++ object: the object
// comes with WM_INITDIALOG and is kept in the dialog's user data, so that every later
// message reaches the object's own handlers.
class ModalDialog {
 public:
  virtual ~ModalDialog() = default;

 protected:
  // Shows the dialog resource owned by `owner` until EndDialog; returns its result.
  INT_PTR RunModal(HINSTANCE instance, int resourceId, HWND owner);

  // WM_INITDIALOG, with dialog_ set; false ends the dialog at once with IDCANCEL.
  virtual bool OnInitDialog() = 0;
  // A button's click (also IDOK for Enter, IDCANCEL for Escape and the close box); true
  // when handled. An IDCANCEL left unhandled ends the dialog with IDCANCEL, as in the
  // dialogs of Windows itself.
  virtual bool OnClicked(int id) = 0;
  // Any other message, other notifications of WM_COMMAND included; true when handled.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  HWND dialog_ = nullptr;

 private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
};

}  // namespace tk6200::win32
