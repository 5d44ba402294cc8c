#include "win32/CopyAndRenameDialog.h"

#include "datafiles/CopyAndRename.h"
#include "ui/CopyAndRenameJob.h"
#include "win32/DialogText.h"
#include "win32/res/ResourceIds.h"

namespace tk6200::win32 {

void CopyAndRenameDialog::Run(HWND owner) {
  DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_COPY_AND_RENAME), owner, DialogProc,
                  reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CopyAndRenameDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<CopyAndRenameDialog*>(lParam);
    self->dialog_ = dialog;
    self->OnInit();
    return TRUE;
  }
  auto* self = reinterpret_cast<CopyAndRenameDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (self == nullptr || message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case IDC_COPY_BROWSE:
      self->OnBrowse();
      return TRUE;
    case IDOK:
      self->OnOk();
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

void CopyAndRenameDialog::OnInit() {
  SetControlText(dialog_, IDC_COPY_DESTINATION, InitialCopyDestination(sourceFolder_));
}

void CopyAndRenameDialog::OnBrowse() {
  if (auto folder = ui::BrowseCopyDestination(ControlText(dialog_, IDC_COPY_DESTINATION), ui_))
    SetControlText(dialog_, IDC_COPY_DESTINATION, *folder);
}

void CopyAndRenameDialog::OnOk() {
  CopyRequest request;
  request.sources = sources_;
  request.sourceFolder = sourceFolder_;
  request.destination = ControlText(dialog_, IDC_COPY_DESTINATION);
  request.prefix = ControlText(dialog_, IDC_COPY_PREFIX);
  request.suffix = ControlText(dialog_, IDC_COPY_SUFFIX);
  request.withDate = IsDlgButtonChecked(dialog_, IDC_COPY_WITH_DATE) == BST_CHECKED;
  CopyOutcome outcome;
  {
    WaitCursor wait(ui_);
    outcome = ui::CopyAndRenameFiles(request, ui_);
  }
  // A refused destination keeps the dialog open.
  if (outcome.ran) EndDialog(dialog_, IDOK);
}

}  // namespace tk6200::win32
