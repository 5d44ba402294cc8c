/*
 * Shows a folder's recordings in a list view, while logic_ holds the rows, their order and the
 * selection. Opening the dialog reads the files and builds the rows through ShowRows; a click on a
 * heading goes to the logic first and then builds them again. The user's selection flows the other
 * way, from the list's notifications through OnSelectionChanged into the logic, which also says
 * whether the copy button is enabled. filling_ keeps these two directions apart. Resizing places
 * the controls from a layout recorded once.
 */
#include "win32/FileManagementDialog.h"

#include <commctrl.h>

#include <optional>

#include "platform/windows/WideText.h"
#include "win32/CopyAndRenameDialog.h"
#include "win32/res/ResourceIds.h"

namespace tk6200::win32 {
namespace {

LayoutRect ChildRect(HWND dialog, int id) {
  RECT rect{};
  GetWindowRect(GetDlgItem(dialog, id), &rect);
  // The count of 2 maps both corners from screen to dialog client coordinates, which MoveWindow
  // expects for a child.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return LayoutRect{rect.left, rect.top, rect.right, rect.bottom};
}

void Place(HWND dialog, int id, const LayoutRect& rect) {
  // LayoutRect holds edges while MoveWindow wants a size: edges 10 and 110 give a width of 100.
  MoveWindow(GetDlgItem(dialog, id), rect.left, rect.top, rect.right - rect.left,
             rect.bottom - rect.top, TRUE);
}

}  // namespace

void FileManagementDialog::Run(HWND owner) {
  RunModal(instance_, IDD_FILE_MANAGEMENT, owner);
}

bool FileManagementDialog::OnClicked(int id) {
  switch (id) {
    case IDC_LIST_COPY_RENAME:
      OnCopyAndRename();
      return true;
    case IDC_LIST_EXPORT:
      logic_.Export();
      return true;
    case IDOK:
      EndDialog(dialog_, IDOK);
      return true;
    default:
      return false;
  }
}

bool FileManagementDialog::OnMessage(UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_SIZE) {
    OnSize();
    return true;
  }
  if (message != WM_NOTIFY) return false;
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header->idFrom == IDC_FILE_LIST && header->code == LVN_ITEMCHANGED) OnSelectionChanged();
  if (header->idFrom == IDC_FILE_LIST && header->code == LVN_COLUMNCLICK)
    OnHeadingClicked(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
  // A dialog procedure hands a notification's result back through DWLP_MSGRESULT; returning true
  // alone would not set it.
  SetWindowLongPtrW(dialog_, DWLP_MSGRESULT, 0);
  return true;
}

bool FileManagementDialog::OnInitDialog() {
  SetWindowTextW(dialog_, WideFromUtf8(logic_.Title()).c_str());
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
    logic_.Read();
    ShowRows({});
  }
  // No row is selected yet, and filling_ kept OnSelectionChanged from setting this button during
  // ShowRows.
  EnableWindow(GetDlgItem(dialog_, IDC_LIST_COPY_RENAME), FALSE);
  OnSize();
  return true;
}

void FileManagementDialog::ShowRows(const std::vector<size_t>& selectedFiles) {
  HWND list = List();
  // Inserting selected items can raise LVN_ITEMCHANGED at once; without the flag the logic would
  // take a half-filled list for the user's choice.
  filling_ = true;
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  std::vector<bool> selected(logic_.Files().size(), false);
  for (size_t file : selectedFiles) selected[file] = true;
  std::vector<size_t> selectedRows;
  for (size_t row = 0; row < logic_.RowCount(); ++row) {
    const std::vector<std::string>& cells = logic_.Cells(row);
    std::wstring text = WideFromUtf8(cells[0]);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    item.iItem = static_cast<int>(row);
    item.pszText = text.data();
    item.lParam = static_cast<LPARAM>(row);
    item.stateMask = LVIS_SELECTED;
    // Files and rows are numbered apart: when the rows show files 2, 0, 1, a selected file 2 marks
    // row 0.
    if (selected[logic_.FileOfRow(row)]) {
      item.state = LVIS_SELECTED;
      selectedRows.push_back(row);
    }
    const auto at =
        static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // Column 0 went in with the item itself.
    for (size_t column = 1; column < cells.size(); ++column) {
      std::wstring cell = WideFromUtf8(cells[column]);
      LVITEMW sub{};
      sub.iSubItem = static_cast<int>(column);
      sub.pszText = cell.data();
      SendMessageW(list, LVM_SETITEMTEXTW, at, reinterpret_cast<LPARAM>(&sub));
    }
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  filling_ = false;
  // One report for the whole refill, in the new row numbers; no row is given the focus here.
  logic_.SelectionChanged(selectedRows, std::nullopt);
}

void FileManagementDialog::OnSize() {
  // A size change can come before the controls exist, and a reference must not be taken from
  // missing ones.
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
  // Computed from the reference, not from the present places, so repeated resizing adds up no
  // drift.
  const FileListLayout placed = PlaceFileListControls(reference_, client.right, client.bottom);
  Place(dialog_, IDC_FILE_LIST, placed.list);
  Place(dialog_, IDC_LIST_COPY_RENAME, placed.copyButton);
  Place(dialog_, IDC_LIST_EXPORT, placed.exportButton);
  Place(dialog_, IDOK, placed.closeButton);
}

HWND FileManagementDialog::List() const {
  return GetDlgItem(dialog_, IDC_FILE_LIST);
}

void FileManagementDialog::OnSelectionChanged() {
  if (filling_) return;
  // The items stand in the logic's order: an item's place is its row.
  std::vector<size_t> rows;
  HWND list = List();
  int index = -1;
  // Starting at -1 includes row 0; a row found is where the next search starts, and a negative
  // result ends the loop.
  while ((index = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(index),
                                                MAKELPARAM(LVNI_SELECTED, 0)))) >= 0)
    rows.push_back(static_cast<size_t>(index));
  const int focused = static_cast<int>(
      SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_FOCUSED, 0)));
  logic_.SelectionChanged(
      rows, focused >= 0 ? std::optional<size_t>(static_cast<size_t>(focused)) : std::nullopt);
  EnableWindow(GetDlgItem(dialog_, IDC_LIST_COPY_RENAME), logic_.SelectionButtonsEnabled());
}

void FileManagementDialog::OnHeadingClicked(int column) {
  // Remembered as files before the click, since the same row numbers may mean other files
  // afterwards.
  const std::vector<size_t> selected = logic_.SelectedFiles();
  logic_.ClickHeading(column);
  ShowRows(selected);
}

void FileManagementDialog::OnCopyAndRename() {
  const std::vector<std::string> paths = logic_.SelectedPaths();
  if (paths.empty()) return;
  CopyAndRenameDialog dialog(instance_, ui_, paths, logic_.Folder());
  dialog.Run(dialog_);
  // Brings the logic and the copy button back in line with what the list shows as selected.
  OnSelectionChanged();
}

}  // namespace tk6200::win32
