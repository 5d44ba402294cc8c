#include "win32/PlayListDialog.h"

#include "platform/windows/WideText.h"
#include "win32/res/ResourceIds.h"

namespace tk6200::win32 {
namespace {

void AddLine(HWND list, const std::string& entry, int at = -1) {
  const std::wstring text = WideFromUtf8(PlayListDisplayName(entry));
  SendMessageW(list, at < 0 ? LB_ADDSTRING : LB_INSERTSTRING, static_cast<WPARAM>(at),
               reinterpret_cast<LPARAM>(text.c_str()));
}

}  // namespace

void PlayListDialog::Run(HWND owner) {
  DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_PLAY_LIST), owner, DialogProc,
                  reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK PlayListDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<PlayListDialog*>(lParam);
    self->dialog_ = dialog;
    self->OnInit();
    return TRUE;
  }
  auto* self = reinterpret_cast<PlayListDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (self == nullptr || message != WM_COMMAND) return FALSE;
  return self->OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
}

bool PlayListDialog::OnCommand(int id, int code) {
  if (id == IDC_PLAY_LIST) {
    if (code == LBN_SELCHANGE) SetButtonStates();
    return true;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDC_PLAY_ADD:
      OnAdd();
      return true;
    case IDC_PLAY_DELETE:
      OnDelete();
      return true;
    case IDC_PLAY_MOVE_UP:
      OnMove(true);
      return true;
    case IDC_PLAY_MOVE_DOWN:
      OnMove(false);
      return true;
    case IDOK:
      OnSaveFile();
      return true;
    case IDCANCEL:
      EndDialog(dialog_, IDCANCEL);
      return true;
    default:
      return false;
  }
}

void PlayListDialog::OnInit() {
  HWND list = GetDlgItem(dialog_, IDC_PLAY_LIST);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& line : playList_.Lines()) AddLine(list, line);
  SetButtonStates();
}

std::optional<size_t> PlayListDialog::SelectedLine() const {
  const LRESULT line = SendDlgItemMessageW(dialog_, IDC_PLAY_LIST, LB_GETCURSEL, 0, 0);
  if (line < 0) return std::nullopt;
  return static_cast<size_t>(line);
}

void PlayListDialog::SetButtonStates() {
  const PlayListButtonStates states = PlayListButtons(playList_.Count(), SelectedLine());
  EnableWindow(GetDlgItem(dialog_, IDC_PLAY_ADD), states.add);
  EnableWindow(GetDlgItem(dialog_, IDC_PLAY_DELETE), states.remove);
  EnableWindow(GetDlgItem(dialog_, IDC_PLAY_MOVE_UP), states.moveUp);
  EnableWindow(GetDlgItem(dialog_, IDC_PLAY_MOVE_DOWN), states.moveDown);
}

void PlayListDialog::OnAdd() {
  // An open dialog: it takes only existing files, several at once.
  FileDialogRequest request;
  request.defaultExtension = "WAV";
  request.filters = ParseFilter(kPlayListAddFilter);
  request.options = kFileMustExist | kAllowMultiSelect | kEnableSizing;
  if (auto chosen = ui_.ChooseFile(request)) {
    std::vector<std::string> paths = chosen->paths;
    if (paths.empty()) paths.push_back(chosen->path);
    size_t added = 0;
    for (const std::string& path : paths) {
      if (!playList_.CanAdd()) {
        ui_.MessageBox(std::string(kPlayListFullText) + "\n" + std::to_string(added) + " of " +
                       std::to_string(paths.size()) + " files were added.");
        break;
      }
      if (std::string message = playList_.Add(path); !message.empty()) {
        ui_.MessageBox(message);
        break;
      }
      ++added;
      AddLine(GetDlgItem(dialog_, IDC_PLAY_LIST), playList_.Lines().back());
    }
  }
  SetButtonStates();
}

void PlayListDialog::OnDelete() {
  auto line = SelectedLine();
  if (!line || !playList_.Remove(*line)) return;
  SendDlgItemMessageW(dialog_, IDC_PLAY_LIST, LB_DELETESTRING, *line, 0);
  SetButtonStates();
}

void PlayListDialog::OnMove(bool up) {
  auto line = SelectedLine();
  if (!line) return;
  const std::optional<size_t> to = up ? playList_.MoveUp(*line) : playList_.MoveDown(*line);
  if (!to) return;
  HWND list = GetDlgItem(dialog_, IDC_PLAY_LIST);
  SendMessageW(list, LB_DELETESTRING, *line, 0);
  AddLine(list, playList_.Lines()[*to], static_cast<int>(*to));
  SendMessageW(list, LB_SETCURSEL, *to, 0);
  SetButtonStates();
}

void PlayListDialog::OnSaveFile() {
  if (playList_.IsNew()) {
    FileDialogRequest request;
    request.save = true;
    request.defaultExtension = "LST";
    request.initialName = playList_.FileName();
    request.filters = ParseFilter(kPlayListSaveFilter);
    request.options = kHideReadOnly | kCreatePrompt;
    auto chosen = ui_.ChooseFile(request);
    // No name chosen: the dialog stays open with its lines.
    if (!chosen) return;
    playList_.SetFileName(chosen->path);
  }
  if (std::string message = playList_.SaveFile(); !message.empty()) {
    ui_.MessageBox(message);
    return;
  }
  EndDialog(dialog_, IDOK);
}

}  // namespace tk6200::win32
