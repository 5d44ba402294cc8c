#include "win32/FileInfoDialog.h"

#include "datafiles/FileInfo.h"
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

bool FileInfoDialog::OnInit() {
  const FileInfoLoad load = LoadFileInfo(path_);
  if (!load.ok) {
    ui_.MessageBox(load.message);
    return false;
  }
  const FileInfoTexts& texts = load.texts;
  SetControlText(dialog_, IDC_INFO_PATH, texts.path);
  SetControlText(dialog_, IDC_INFO_RECORDER_NAME, texts.recorderFileName);
  SetControlText(dialog_, IDC_INFO_DATE, texts.recordingDate);
  SetControlText(dialog_, IDC_INFO_GPS_TIME, texts.gpsTime);
  SetControlText(dialog_, IDC_INFO_LATITUDE, texts.gpsLatitude);
  SetControlText(dialog_, IDC_INFO_LONGITUDE, texts.gpsLongitude);
  SetControlText(dialog_, IDC_INFO_FIRMWARE, texts.firmware);
  return true;
}

void FileInfoDialog::OnSave() {
  const FileInfoTexts texts{
      ControlText(dialog_, IDC_INFO_PATH),     ControlText(dialog_, IDC_INFO_RECORDER_NAME),
      ControlText(dialog_, IDC_INFO_DATE),     ControlText(dialog_, IDC_INFO_GPS_TIME),
      ControlText(dialog_, IDC_INFO_LATITUDE), ControlText(dialog_, IDC_INFO_LONGITUDE),
      ControlText(dialog_, IDC_INFO_FIRMWARE)};
  FileDialogRequest request;
  request.save = true;
  request.defaultExtension = kInfoTextDefaultExtension;
  request.initialName = SuggestInfoTextName(path_);
  request.filters = ParseFilter(kInfoTextFilter);
  request.options = kHideReadOnly | kOverwritePrompt;
  auto chosen = ui_.ChooseFile(request);
  if (!chosen) return;
  if (std::string message = SaveFileInfoText(chosen->path, texts); !message.empty())
    ui_.MessageBox(message);
}

}  // namespace tk6200::win32
