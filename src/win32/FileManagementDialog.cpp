#include "win32/FileManagementDialog.h"

#include <commctrl.h>

#include "platform/windows/WideText.h"
#include "win32/CopyAndRenameDialog.h"
#include "win32/res/ResourceIds.h"

namespace tk6200::win32 {
namespace {

LayoutRect ChildRect(HWND dialog, int id) {
  RECT rect{};
  GetWindowRect(GetDlgItem(dialog, id), &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return LayoutRect{rect.left, rect.top, rect.right, rect.bottom};
}

void Place(HWND dialog, int id, const LayoutRect& rect) {
  MoveWindow(GetDlgItem(dialog, id), rect.left, rect.top, rect.right - rect.left,
             rect.bottom - rect.top, TRUE);
}

}  // namespace

void FileManagementDialog::Run(HWND owner) {
  DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_FILE_MANAGEMENT), owner, DialogProc,
                  reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK FileManagementDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<FileManagementDialog*>(lParam);
    self->dialog_ = dialog;
    self->OnInit();
    return TRUE;
  }
  auto* self = reinterpret_cast<FileManagementDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (self == nullptr) return FALSE;
  switch (message) {
    case WM_SIZE:
      self->OnSize();
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->idFrom == IDC_FILE_LIST && header->code == LVN_ITEMCHANGED)
        self->OnSelectionChanged();
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_LIST_COPY_RENAME:
          self->OnCopyAndRename();
          return TRUE;
        case IDC_LIST_EXPORT:
          self->OnExport();
          return TRUE;
        case IDOK:
        case IDCANCEL:
          EndDialog(dialog, LOWORD(wParam));
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

void FileManagementDialog::OnInit() {
  // The folder listed is part of the title.
  SetWindowTextW(dialog_, WideFromUtf8("File management - " + folder_).c_str());
  HWND list = List();
  for (size_t i = 0; i < kListColumns.size(); ++i) {
    std::wstring heading = WideFromUtf8(kListColumns[i].heading);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = kListColumns[i].width;
    column.pszText = heading.data();
    column.iSubItem = static_cast<int>(i);
    SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
  const LRESULT style = SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style | LVS_EX_FULLROWSELECT);
  {
    WaitCursor wait(ui_);
    files_ = ListRecordedFiles(folder_);
    // The list keeps its items in ascending order of the file name.
    SortByFileName(files_);
    for (size_t row = 0; row < files_.size(); ++row) {
      const std::vector<std::string> cells = ListRowCells(files_[row]);
      std::wstring text = WideFromUtf8(cells[0]);
      LVITEMW item{};
      item.mask = LVIF_TEXT | LVIF_PARAM;
      item.iItem = static_cast<int>(row);
      item.pszText = text.data();
      item.lParam = static_cast<LPARAM>(row);
      const auto at =
          static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
      for (size_t column = 1; column < cells.size(); ++column) {
        std::wstring cell = WideFromUtf8(cells[column]);
        LVITEMW sub{};
        sub.iSubItem = static_cast<int>(column);
        sub.pszText = cell.data();
        SendMessageW(list, LVM_SETITEMTEXTW, at, reinterpret_cast<LPARAM>(&sub));
      }
    }
  }
  EnableWindow(GetDlgItem(dialog_, IDC_LIST_COPY_RENAME), FALSE);
  OnSize();
}

void FileManagementDialog::OnSize() {
  for (int id : {IDC_FILE_LIST, IDC_LIST_COPY_RENAME, IDC_LIST_EXPORT, IDOK})
    if (GetDlgItem(dialog_, id) == nullptr) return;
  RECT client{};
  GetClientRect(dialog_, &client);
  if (!referenceTaken_) {
    // The layout as it stands at the first size change is the reference.
    reference_ =
        FileListLayout{LayoutRect{client.left, client.top, client.right, client.bottom},
                       ChildRect(dialog_, IDC_FILE_LIST), ChildRect(dialog_, IDC_LIST_COPY_RENAME),
                       ChildRect(dialog_, IDC_LIST_EXPORT), ChildRect(dialog_, IDOK)};
    referenceTaken_ = true;
    return;
  }
  const FileListLayout placed = PlaceFileListControls(reference_, client.right, client.bottom);
  Place(dialog_, IDC_FILE_LIST, placed.list);
  Place(dialog_, IDC_LIST_COPY_RENAME, placed.copyButton);
  Place(dialog_, IDC_LIST_EXPORT, placed.exportButton);
  Place(dialog_, IDOK, placed.closeButton);
}

HWND FileManagementDialog::List() const {
  return GetDlgItem(dialog_, IDC_FILE_LIST);
}

std::vector<size_t> FileManagementDialog::RowsInListOrder(bool selectedOnly) const {
  std::vector<size_t> rows;
  HWND list = List();
  int index = -1;
  const UINT flags = selectedOnly ? LVNI_SELECTED : LVNI_ALL;
  while ((index = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(index),
                                                MAKELPARAM(flags, 0)))) >= 0) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    const auto row = static_cast<size_t>(item.lParam);
    if (row < files_.size()) rows.push_back(row);
  }
  return rows;
}

void FileManagementDialog::OnSelectionChanged() {
  EnableWindow(GetDlgItem(dialog_, IDC_LIST_COPY_RENAME), !RowsInListOrder(true).empty());
}

void FileManagementDialog::OnExport() {
  FileDialogRequest request;
  request.save = true;
  request.defaultExtension = kExportDefaultExtension;
  request.filters = ParseFilter(kExportFilter);
  request.options = kHideReadOnly | kOverwritePrompt;
  const std::vector<size_t> selected = RowsInListOrder(true);
  auto chosen = ui_.ChooseFile(request);
  if (!chosen) return;
  const std::string message = ExportList(chosen->path, chosen->extension, files_,
                                         selected.empty() ? RowsInListOrder(false) : selected);
  if (!message.empty()) ui_.MessageBox(message);
}

void FileManagementDialog::OnCopyAndRename() {
  std::vector<std::string> paths;
  for (size_t row : RowsInListOrder(true)) paths.push_back(files_[row].header.path);
  if (paths.empty()) {
    ui_.MessageBox(kNoFilesSelectedMessage);
    return;
  }
  CopyAndRenameDialog dialog(instance_, ui_, paths, folder_);
  dialog.Run(dialog_);
  OnSelectionChanged();
}

}  // namespace tk6200::win32
