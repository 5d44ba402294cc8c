#include "win32/ProfileCollectionDialog.h"

#include "platform/windows/WideText.h"
#include "win32/ListBoxLines.h"
#include "win32/ProfileEditorDialog.h"
#include "win32/res/ResourceIds.h"

namespace tk6200::win32 {

ProfileCollectionDialog::ProfileCollectionDialog(HINSTANCE instance, UserInteraction& ui)
    : instance_(instance),
      ui_(ui),
      logic_(ui, [this](ProfileRec& record) { return RunEditor(record); }) {}

void ProfileCollectionDialog::Run(HWND owner) {
  DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_PROFILE_COLLECTION), owner, DialogProc,
                  reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK ProfileCollectionDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam,
                                                     LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<ProfileCollectionDialog*>(lParam);
    self->dialog_ = dialog;
    self->ShowState();
    return TRUE;
  }
  auto* self = reinterpret_cast<ProfileCollectionDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (self == nullptr || message != WM_COMMAND) return FALSE;
  return self->OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
}

void ProfileCollectionDialog::TakeSelection() {
  logic_.SelectionChanged(SelectedListLine(GetDlgItem(dialog_, IDC_PROFILE_LIST)));
}

bool ProfileCollectionDialog::OnCommand(int id, int code) {
  if (id == IDC_PROFILE_LIST) {
    if (code == LBN_SELCHANGE) {
      TakeSelection();
      ShowState();
    } else if (code == LBN_DBLCLK) {
      TakeSelection();
      logic_.Edit();
      ShowState();
    }
    return true;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDC_ADD_NEW:
      logic_.AddNew();
      break;
    case IDC_ADD_SAVED:
      logic_.AddSaved();
      break;
    case IDC_EDIT_PROFILE:
      logic_.Edit();
      break;
    case IDC_DELETE_PROFILE:
      logic_.Delete();
      break;
    case IDC_SAVE_PROFILE:
      logic_.SaveProfile();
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

void ProfileCollectionDialog::ShowState() {
  ShowListLines(GetDlgItem(dialog_, IDC_PROFILE_LIST), logic_.Lines(), logic_.Selected());
  const CollectionButtonStates& states = logic_.Buttons();
  EnableWindow(GetDlgItem(dialog_, IDC_ADD_NEW), states.addNew);
  EnableWindow(GetDlgItem(dialog_, IDC_ADD_SAVED), states.addSaved);
  EnableWindow(GetDlgItem(dialog_, IDC_EDIT_PROFILE), states.edit);
  EnableWindow(GetDlgItem(dialog_, IDC_DELETE_PROFILE), states.remove);
  EnableWindow(GetDlgItem(dialog_, IDC_SAVE_PROFILE), states.save);
  SetWindowTextW(dialog_, WideFromUtf8(logic_.Title()).c_str());
}

bool ProfileCollectionDialog::RunEditor(ProfileRec& record) {
  ProfileEditorDialog editor(instance_, ui_);
  return editor.Edit(dialog_, record);
}

}  // namespace tk6200::win32
