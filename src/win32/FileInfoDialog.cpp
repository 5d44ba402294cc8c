#include "win32/FileInfoDialog.h"

#include <array>

#include "win32/DialogText.h"
#include "win32/res/ResourceIds.h"

namespace tk6200::win32 {

void FileInfoDialog::Run(HWND owner) {
  DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_FILE_INFO), owner, DialogProc,
                  reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK FileInfoDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<FileInfoDialog*>(lParam);
    self->dialog_ = dialog;
    if (!self->OnInit()) EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  auto* self = reinterpret_cast<FileInfoDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (self == nullptr || message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case IDCANCEL:  // "Save"; also Esc and the close box, which leave the dialog open
      self->OnSave();
      return TRUE;
    case IDOK:
      EndDialog(dialog, IDOK);
      return TRUE;
    default:
      return FALSE;
  }
}

namespace {

// The edit field of each text.
constexpr std::array<int, ui::kInfoFieldCount> kFieldIds{
    IDC_INFO_PATH,     IDC_INFO_RECORDER_NAME, IDC_INFO_DATE,    IDC_INFO_GPS_TIME,
    IDC_INFO_LATITUDE, IDC_INFO_LONGITUDE,     IDC_INFO_FIRMWARE};

int FieldId(ui::InfoField field) {
  return kFieldIds[static_cast<size_t>(field)];
}

}  // namespace

bool FileInfoDialog::OnInit() {
  if (!logic_.Load()) return false;
  for (ui::InfoField field : ui::kInfoFields)
    SetControlText(dialog_, FieldId(field), logic_.Text(field));
  return true;
}

void FileInfoDialog::OnSave() {
  logic_.Save([this](ui::InfoField field) { return ControlText(dialog_, FieldId(field)); });
}

}  // namespace tk6200::win32
