/*
 * Puts the toolkit-neutral questions and file choices on screen with Windows' own boxes and
 * dialogs. Text comes in as UTF-8, is widened for the system calls, and chosen paths are turned
 * back into UTF-8. Both kinds of message box end in Show(), which maps the system's answer to
 * MsgResult. ChooseFolder() tries the COM file dialog first and falls back to the older folder
 * browser, so the calling thread should have COM initialized. The wait cursor is counted in
 * waitDepth_, which Show() consults to swap the pointer while a box is open.
 */
#include "win32/Win32UserInteraction.h"

#include <commdlg.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <vector>

#include "platform/windows/WideText.h"

namespace tk6200::win32 {
namespace {

UINT ButtonFlags(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::kOk:
      return MB_OK;
    case MsgButtons::kOkCancel:
      return MB_OKCANCEL;
    case MsgButtons::kYesNo:
      return MB_YESNO;
    case MsgButtons::kYesNoCancel:
      return MB_YESNOCANCEL;
  }
  return MB_OK;
}

// An explicit icon wins; kDefault leaves the switch and takes its icon from the buttons: a
// question mark for the yes-or-no sets, a warning sign for the others.
UINT IconFlags(MsgButtons buttons, MsgIcon icon) {
  switch (icon) {
    case MsgIcon::kWarning:
      return MB_ICONWARNING;
    case MsgIcon::kQuestion:
      return MB_ICONQUESTION;
    case MsgIcon::kError:
      return MB_ICONERROR;
    case MsgIcon::kInformation:
      return MB_ICONINFORMATION;
    case MsgIcon::kDefault:
      break;
  }
  return (buttons == MsgButtons::kYesNo || buttons == MsgButtons::kYesNoCancel) ? MB_ICONQUESTION
                                                                                : MB_ICONWARNING;
}

// "Description|pattern" pairs as the file dialogs take them: NUL-separated, two NULs at
// the end.
std::wstring FilterText(const std::vector<std::pair<std::string, std::string>>& filters) {
  std::wstring text;
  for (const auto& [description, patterns] : filters) {
    text += WideFromUtf8(description);
    text += L'\0';
    text += WideFromUtf8(patterns);
    text += L'\0';
  }
  // One filter {"Sound", "*.wav"} gives "Sound\0*.wav\0" and this last NUL closes the list. The
  // length is kept by the wstring, so the embedded NULs survive.
  text += L'\0';
  return text;
}

std::string ExtensionOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  const size_t dot = path.find_last_of(L'.');
  // A dot before the last separator belongs to a folder: in "C:\a.b\file" the dot is at 4 and the
  // separator at 6, so there is no extension. Otherwise the result comes without its dot.
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
  return Utf8FromWide(path.substr(dot + 1));
}

DWORD DialogFlags(const FileDialogRequest& request) {
  // ChosenFrom() depends on OFN_EXPLORER: without it a multiple choice comes back separated by
  // spaces instead of NULs.
  DWORD flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
  if ((request.options & kFileMustExist) != 0) flags |= OFN_FILEMUSTEXIST;
  if ((request.options & kOverwritePrompt) != 0) flags |= OFN_OVERWRITEPROMPT;
  if ((request.options & kHideReadOnly) != 0) flags |= OFN_HIDEREADONLY;
  if ((request.options & kCreatePrompt) != 0) flags |= OFN_CREATEPROMPT;
  if ((request.options & kAllowMultiSelect) != 0 && !request.save) flags |= OFN_ALLOWMULTISELECT;
  return flags;
}

// A multiple choice comes back as the folder and then each name, NUL-separated; a single
// choice as one whole path.
ChosenFile ChosenFrom(const std::vector<wchar_t>& buffer, bool several) {
  std::vector<std::wstring> parts;
  // An empty part ends the walk, so the buffer must hold two NULs after the last name. A buffer
  // that starts with NUL gives no parts.
  for (const wchar_t* part = buffer.data(); *part != L'\0'; part += wcslen(part) + 1)
    parts.emplace_back(part);
  ChosenFile chosen;
  if (parts.size() > 1) {
    std::wstring folder = parts[0];
    // A drive root such as "D:\" already ends in a backslash; other folders need one before the
    // name.
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    for (size_t i = 1; i < parts.size(); ++i)
      chosen.paths.push_back(Utf8FromWide(folder + parts[i]));
    chosen.path = chosen.paths.front();
    chosen.extension = ExtensionOf(folder + parts[1]);
    return chosen;
  }
  const std::wstring path = parts.empty() ? std::wstring() : parts[0];
  chosen.path = Utf8FromWide(path);
  chosen.extension = ExtensionOf(path);
  // One file picked in a multiple-choice dialog still fills paths, so such a caller can read paths
  // alone. For a single-choice request paths stays empty.
  if (several) chosen.paths.push_back(chosen.path);
  return chosen;
}

}  // namespace

std::wstring MessageBoxCaption() {
  std::vector<wchar_t> path(MAX_PATH * 4, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // A failed call returns length 0, which gives an empty name here and so an empty caption.
  std::wstring name(path.data(), length);
  if (const size_t slash = name.find_last_of(L"\\/"); slash != std::wstring::npos)
    name.erase(0, slash + 1);
  // Runs after the folder is cut off, so a dot in a folder name cannot shorten the result;
  // "C:\x.y\tool.exe" gives "tool".
  if (const size_t dot = name.find_last_of(L'.'); dot != std::wstring::npos) name.erase(dot);
  return name;
}

HWND Win32UserInteraction::Owner() const {
  HWND active = GetActiveWindow();
  return active != nullptr ? active : mainWindow_;
}

MsgResult Win32UserInteraction::Show(const std::string& text, UINT flags) {
  // A question shows the normal pointer, also while the work waits for it.
  HCURSOR before = Waiting() ? SetCursor(LoadCursorW(nullptr, IDC_ARROW)) : nullptr;
  const int answer = ::MessageBoxW(Owner(), WideFromUtf8(text).c_str(), MessageBoxCaption().c_str(),
                                   flags | MB_APPLMODAL);
  // Only a pointer that was swapped above is set back to the wait cursor; outside a wait, before
  // is null.
  if (before != nullptr) SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  switch (answer) {
    case IDOK:
      return MsgResult::kOk;
    case IDYES:
      return MsgResult::kYes;
    case IDNO:
      return MsgResult::kNo;
    // Takes in Cancel, closing the box with Escape, and the 0 that MessageBoxW returns when it
    // cannot show the box.
    default:
      return MsgResult::kCancel;
  }
}

MsgResult Win32UserInteraction::MessageBox(const std::string& text, MsgButtons buttons,
                                           MsgIcon icon) {
  UINT flags = ButtonFlags(buttons) | IconFlags(buttons, icon);
  // Every yes-or-no question here erases or replaces something: Enter answers No.
  if (buttons == MsgButtons::kYesNo || buttons == MsgButtons::kYesNoCancel) flags |= MB_DEFBUTTON2;
  return Show(text, flags);
}

MsgResult Win32UserInteraction::ConfirmErasingRecordings(const std::string& text) {
  return Show(text, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
}

std::optional<ChosenFile> Win32UserInteraction::ChooseFile(const FileDialogRequest& request) {
  const std::wstring filter = FilterText(request.filters);
  // The dialog wants the default extension without its dot, so ".wav" is passed as "wav".
  std::wstring extension = WideFromUtf8(request.defaultExtension);
  while (!extension.empty() && extension.front() == L'.') extension.erase(0, 1);
  const std::wstring title = WideFromUtf8(request.title);
  std::vector<wchar_t> buffer(32768, L'\0');
  const std::wstring initial = WideFromUtf8(request.initialName);
  // The buffer carries the suggested name in and the choice out. The strict comparison leaves at
  // least one NUL behind the name; a name that does not fit is left out whole.
  if (initial.size() < buffer.size()) std::copy(initial.begin(), initial.end(), buffer.begin());

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = Owner();
  dialog.lpstrFilter = request.filters.empty() ? nullptr : filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(buffer.size());
  dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
  dialog.Flags = DialogFlags(request);
  // Read from the final flags, not from the request, because DialogFlags() drops multiple
  // selection when saving.
  const bool several = (dialog.Flags & OFN_ALLOWMULTISELECT) != 0;
  const BOOL chosen = request.save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  // A cancelled dialog and a failed one, such as a choice too long for the buffer, both end as
  // nullopt.
  if (!chosen) return std::nullopt;
  return ChosenFrom(buffer, several);
}

namespace {

// Starts at the given folder and shows the selected folder's path in the status line.
int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM item, LPARAM start) {
  // TRUE tells the browser that start is a path string and not an item list; ChooseFolder() passes
  // 0 when there is no start folder.
  if (message == BFFM_INITIALIZED && start != 0) {
    SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, start);
  } else if (message == BFFM_SELCHANGED) {
    std::vector<wchar_t> path(MAX_PATH * 4, L'\0');
    if (SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(item), path.data()))
      SendMessageW(browser, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path.data()));
  }
  return 0;
}

}  // namespace

namespace {

// The common file dialog in its folder-picking form; nullopt when it cannot be made (the
// folder browser is used then), "" when the person cancelled.
std::optional<std::optional<std::string>> PickFolderWithFileDialog(HWND owner,
                                                                   const std::wstring& title,
                                                                   const std::wstring& start) {
  IFileOpenDialog* dialog = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&dialog))))
    return std::nullopt;
  FILEOPENDIALOGOPTIONS options = 0;
  if (SUCCEEDED(dialog->GetOptions(&options)))
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
  if (!title.empty()) dialog->SetTitle(title.c_str());
  IShellItem* folder = nullptr;
  // A start folder that cannot be resolved is skipped and the dialog opens where it would by
  // itself.
  if (!start.empty() &&
      SUCCEEDED(SHCreateItemFromParsingName(start.c_str(), nullptr, IID_PPV_ARGS(&folder)))) {
    dialog->SetFolder(folder);
    folder->Release();
  }
  // Stays nullopt when the dialog is cancelled; an empty string means that a folder was picked but
  // its path could not be read.
  std::optional<std::string> chosen;
  IShellItem* item = nullptr;
  if (SUCCEEDED(dialog->Show(owner)) && SUCCEEDED(dialog->GetResult(&item))) {
    PWSTR name = nullptr;
    if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &name))) {
      // The name is allocated by the shell, so it is copied before it is freed.
      chosen = Utf8FromWide(name);
      CoTaskMemFree(name);
    } else {
      ::MessageBoxW(nullptr, L"Getting directory name failed", nullptr, MB_OK);
      chosen = std::string();
    }
    item->Release();
  }
  dialog->Release();
  // Even an empty chosen is wrapped in a filled outer optional. That is how ChooseFolder() tells a
  // cancelled dialog, which ends the choice, from one that could not be created, which opens the
  // browser.
  return chosen;
}

}  // namespace

std::optional<std::string> Win32UserInteraction::ChooseFolder(const std::string& title,
                                                              const std::string& startFolder) {
  if (auto picked =
          PickFolderWithFileDialog(Owner(), WideFromUtf8(title), WideFromUtf8(startFolder)))
    return *picked;
  const std::wstring wideTitle = WideFromUtf8(title);
  // browse holds bare pointers to both strings, so they must live until SHBrowseForFolderW
  // returns.
  const std::wstring start = WideFromUtf8(startFolder);
  BROWSEINFOW browse{};
  browse.hwndOwner = Owner();
  browse.lpszTitle = wideTitle.empty() ? nullptr : wideTitle.c_str();
  // The edit box takes a typed path; the status line shows where the selection is.
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX | BIF_STATUSTEXT;
  browse.lpfn = BrowseCallback;
  browse.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
  PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&browse);
  if (list == nullptr) return std::nullopt;
  std::vector<wchar_t> path(MAX_PATH * 4, L'\0');
  const bool ok = SHGetPathFromIDListW(list, path.data());
  // The item list belongs to the caller and is freed on success and failure alike, before the
  // result is looked at.
  CoTaskMemFree(list);
  if (!ok) return std::nullopt;
  return Utf8FromWide(path.data());
}

void Win32UserInteraction::BeginWaitCursor() {
  ++waitDepth_;
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

void Win32UserInteraction::EndWaitCursor() {
  // An end without a begin is ignored, so the depth cannot go below zero. With two begins, the
  // first end leaves depth 1 and the wait cursor on; the second brings the arrow back.
  if (waitDepth_ == 0) return;
  if (--waitDepth_ == 0) SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

}  // namespace tk6200::win32
