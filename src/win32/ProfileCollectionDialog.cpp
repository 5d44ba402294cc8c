#include "win32/ProfileCollectionDialog.h"

#include "platform/windows/WideText.h"
#include "win32/ProfileEditorDialog.h"
#include "win32/res/ResourceIds.h"

namespace tk6200::win32 {
namespace {

constexpr const char* kCaption = "TK6200 recording profile file";

void AddLine(HWND list, const ProfileRec& record, int at = -1) {
  const std::wstring name = WideFromUtf8(ProfileDisplayName(record));
  SendMessageW(list, at < 0 ? LB_ADDSTRING : LB_INSERTSTRING, static_cast<WPARAM>(at),
               reinterpret_cast<LPARAM>(name.c_str()));
}

}  // namespace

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
    self->OnInit();
    return TRUE;
  }
  auto* self = reinterpret_cast<ProfileCollectionDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (self == nullptr || message != WM_COMMAND) return FALSE;
  return self->OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
}

bool ProfileCollectionDialog::OnCommand(int id, int code) {
  if (id == IDC_PROFILE_LIST) {
    if (code == LBN_SELCHANGE) SetButtonStates();
    if (code == LBN_DBLCLK) OnEdit();
    return true;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDC_ADD_NEW:
      OnAddNew();
      return true;
    case IDC_ADD_SAVED:
      OnAddSaved();
      return true;
    case IDC_EDIT_PROFILE:
      OnEdit();
      return true;
    case IDC_DELETE_PROFILE:
      OnDelete();
      return true;
    case IDC_SAVE_PROFILE:
      OnSaveProfile();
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

void ProfileCollectionDialog::OnInit() {
  HWND list = GetDlgItem(dialog_, IDC_PROFILE_LIST);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const ProfileRec& record : collection_.Profiles()) AddLine(list, record);
  SetButtonStates();
  ShowFileInTitle();
}

void ProfileCollectionDialog::ShowFileInTitle() {
  std::string title = kCaption;
  if (!collection_.IsNew() && !collection_.FileName().empty())
    title += " - " + collection_.FileName();
  SetWindowTextW(dialog_, WideFromUtf8(title).c_str());
}

std::optional<size_t> ProfileCollectionDialog::SelectedLine() const {
  const LRESULT line = SendDlgItemMessageW(dialog_, IDC_PROFILE_LIST, LB_GETCURSEL, 0, 0);
  if (line < 0) return std::nullopt;
  return static_cast<size_t>(line);
}

void ProfileCollectionDialog::SetButtonStates() {
  const CollectionButtonStates states = CollectionButtons(collection_.Count(), SelectedLine());
  EnableWindow(GetDlgItem(dialog_, IDC_ADD_NEW), states.addNew);
  EnableWindow(GetDlgItem(dialog_, IDC_ADD_SAVED), states.addSaved);
  EnableWindow(GetDlgItem(dialog_, IDC_EDIT_PROFILE), states.edit);
  EnableWindow(GetDlgItem(dialog_, IDC_DELETE_PROFILE), states.remove);
  EnableWindow(GetDlgItem(dialog_, IDC_SAVE_PROFILE), states.save);
}

bool ProfileCollectionDialog::EditWithUniqueName(ProfileRec& record, std::optional<size_t> line) {
  for (;;) {
    ProfileEditorDialog editor(instance_, ui_);
    if (!editor.Edit(dialog_, record)) return false;
    const std::string name = ProfileDisplayName(record);
    bool taken = false;
    for (size_t i = 0; i < collection_.Count(); ++i)
      taken = taken || (i != line && ProfileDisplayName(collection_.Profiles()[i]) == name);
    if (!taken) return true;
    ui_.MessageBox("The collection has a profile named " + name +
                   " already.\nGive this profile another name.");
  }
}

void ProfileCollectionDialog::OnAddNew() {
  if (!collection_.CanAdd()) return;
  ProfileRec record = DefaultProfile();
  if (!EditWithUniqueName(record, std::nullopt) || !collection_.Add(record)) return;
  AddLine(GetDlgItem(dialog_, IDC_PROFILE_LIST), record);
  SetButtonStates();
}

void ProfileCollectionDialog::OnAddSaved() {
  auto chosen = ui_.ChooseFile(OpenExistingFileRequest("kvspro", kSingleProfileFilter));
  if (!chosen) return;
  if (std::string message = collection_.AddSaved(chosen->path); !message.empty()) {
    ui_.MessageBox(message);
    return;
  }
  AddLine(GetDlgItem(dialog_, IDC_PROFILE_LIST), collection_.Profiles().back());
  SetButtonStates();
}

void ProfileCollectionDialog::OnEdit() {
  auto line = SelectedLine();
  if (!line || *line >= collection_.Count()) return;
  ProfileRec record = collection_.Profiles()[*line];
  if (!EditWithUniqueName(record, line)) return;
  collection_.Replace(*line, record);
  HWND list = GetDlgItem(dialog_, IDC_PROFILE_LIST);
  SendMessageW(list, LB_DELETESTRING, *line, 0);
  AddLine(list, record, static_cast<int>(*line));
  // No line is selected now; the buttons keep their states until one is.
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void ProfileCollectionDialog::OnDelete() {
  auto line = SelectedLine();
  if (!line || *line >= collection_.Count()) return;
  if (ui_.MessageBox("Delete the profile " + ProfileDisplayName(collection_.Profiles()[*line]) +
                         " from the collection?",
                     MsgButtons::kYesNo, MsgIcon::kQuestion) != MsgResult::kYes)
    return;
  collection_.Remove(*line);
  SendDlgItemMessageW(dialog_, IDC_PROFILE_LIST, LB_DELETESTRING, *line, 0);
  SetButtonStates();
}

void ProfileCollectionDialog::OnSaveProfile() {
  auto line = SelectedLine();
  if (!line) return;
  FileDialogRequest request;
  request.save = true;
  request.defaultExtension = "kvspro";
  request.filters = ParseFilter(kSingleProfileFilter);
  request.options = kOverwritePrompt | kHideReadOnly;
  auto chosen = ui_.ChooseFile(request);
  if (!chosen) return;
  if (std::string message = collection_.SaveProfile(*line, chosen->path); !message.empty())
    ui_.MessageBox(message);
}

void ProfileCollectionDialog::OnSaveFile() {
  if (collection_.IsNew()) {
    FileDialogRequest request;
    request.save = true;
    request.defaultExtension = "kvprof";
    request.initialName = collection_.FileName();
    request.filters = ParseFilter(kProfileCollectionFilter);
    request.options = kHideReadOnly | kCreatePrompt;
    auto chosen = ui_.ChooseFile(request);
    // No name chosen: the dialog stays open with the collection as it is.
    if (!chosen) return;
    collection_.SetFileName(chosen->path);
  }
  if (std::string message = collection_.SaveFile(); !message.empty()) {
    ui_.MessageBox(message);
    return;
  }
  EndDialog(dialog_, IDOK);
}

}  // namespace tk6200::win32
