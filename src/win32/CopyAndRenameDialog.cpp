/*
 * Runs the modal form that gathers a destination, a prefix, a suffix and a date choice into one
 * CopyRequest and hands it to ui::CopyAndRenameFiles.
 */
#include "win32/CopyAndRenameDialog.h"

#include "datafiles/CopyAndRename.h"
#include "ui/CopyAndRenameJob.h"
#include "win32/DialogText.h"
#include "win32/res/ResourceIds.h"

namespace tk6200::win32 {

void CopyAndRenameDialog::Run(HWND owner) {
  RunModal(instance_, IDD_COPY_AND_RENAME, owner);
}

bool CopyAndRenameDialog::OnClicked(int id) {
  switch (id) {
    case IDC_COPY_BROWSE:
      OnBrowse();
      return true;
    case IDOK:
      OnOk();
      return true;
    default:
      return false;
  }
}

bool CopyAndRenameDialog::OnInitDialog() {
  SetControlText(dialog_, IDC_COPY_DESTINATION, InitialCopyDestination(sourceFolder_));
  return true;
}

void CopyAndRenameDialog::OnBrowse() {
  // When no folder comes back, the field keeps the text it has.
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
    // The inner block ends the wait cursor before the dialog can close; outcome is declared
    // outside it because the decision to close comes afterwards.
    WaitCursor wait(ui_);
    outcome = ui::CopyAndRenameFiles(request, ui_);
  }
  // A refused destination keeps the dialog open.
  if (outcome.ran) EndDialog(dialog_, IDOK);
}

}  // namespace tk6200::win32
