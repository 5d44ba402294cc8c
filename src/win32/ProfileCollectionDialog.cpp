/*
 * Joins the shared list editor to the profile collection's ids and logic, and gives that logic a
 * callback that opens the profile editor over this dialog.
 */
#include "win32/ProfileCollectionDialog.h"

#include "win32/ProfileEditorDialog.h"
#include "win32/res/ResourceIds.h"

namespace tk6200::win32 {

ProfileCollectionDialog::ProfileCollectionDialog(HINSTANCE instance, UserInteraction& ui)
    : ListEditorDialog(
          instance, logic_, IDD_PROFILE_COLLECTION, IDC_PROFILE_LIST,
          {IDC_ADD_NEW, IDC_ADD_SAVED, IDC_EDIT_PROFILE, IDC_DELETE_PROFILE, IDC_SAVE_PROFILE}),
      ui_(ui),
      logic_(ui, [this](ProfileRec& record) { return RunEditor(record); }) {}

// True only after the editor's OnSave has written record.
bool ProfileCollectionDialog::RunEditor(ProfileRec& record) {
  ProfileEditorDialog editor(instance_, ui_);
  return editor.Edit(dialog_, record);
}

}  // namespace tk6200::win32
