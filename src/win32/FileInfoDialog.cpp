/*
 * Fills the edit fields from the logic when the dialog opens and, on a save, gives the logic a
 * callback that reads them back.
 */
#include "win32/FileInfoDialog.h"

#include <array>

#include "win32/DialogText.h"
#include "win32/res/ResourceIds.h"

namespace tk6200::win32 {

void FileInfoDialog::Run(HWND owner) {
  RunModal(instance_, IDD_FILE_INFO, owner);
}

bool FileInfoDialog::OnClicked(int id) {
  switch (id) {
    case IDCANCEL:  // "Save"; also Esc and the close box, which leave the dialog open
      OnSave();
      return true;
    case IDOK:
      EndDialog(dialog_, IDOK);
      return true;
    default:
      return false;
  }
}

namespace {

// The edit field of each text.
constexpr std::array<int, ui::kInfoFieldCount> kFieldIds{
    IDC_INFO_PATH,     IDC_INFO_RECORDER_NAME, IDC_INFO_DATE,    IDC_INFO_GPS_TIME,
    IDC_INFO_LATITUDE, IDC_INFO_LONGITUDE,     IDC_INFO_FIRMWARE};

// Indexes kFieldIds by the enum's value, so the table must keep the order of ui::InfoField.
int FieldId(ui::InfoField field) {
  return kFieldIds[static_cast<size_t>(field)];
}

}  // namespace

bool FileInfoDialog::OnInitDialog() {
  if (!logic_.Load()) return false;
  for (ui::InfoField field : ui::kInfoFields)
    SetControlText(dialog_, FieldId(field), logic_.Text(field));
  return true;
}

void FileInfoDialog::OnSave() {
  // The callback reads the control when the logic calls it, so it returns the field's present
  // text, not the loaded one.
  logic_.Save([this](ui::InfoField field) { return ControlText(dialog_, FieldId(field)); });
}

}  // namespace tk6200::win32
