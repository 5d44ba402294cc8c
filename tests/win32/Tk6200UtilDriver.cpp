// Drives tk6200-util.exe from outside, as a person would: finds its windows by caption
// and its controls by id, chooses a card image, presses Format and "Transfer file",
// answers the questions and the file dialog, and exits. It prints every box it answered
// and the status pane's text; the calling script judges the card image afterwards.
//
// Usage: tk6200-util-driver PROGRAM IMAGE PROFILE NEW_COLLECTION WAV NEW_LIST
//        tk6200-util-driver --resources PROGRAM   (prints the version and the manifest)
//        tk6200-util-driver --select PROGRAM IMAGE  (chooses the card, says "ready" and
//                                                    waits for the program to end)
//        tk6200-util-driver --start PROGRAM IMAGE   (chooses the card and exits)
//        tk6200-util-driver --editor PROGRAM IMAGE  (the same with the profile editor of
//                                                    a new collection open)
//        tk6200-util-driver --datafiles PROGRAM FOLDER LIST COPIES WAV CLEANED INFO ARCHIVE
//          (lists FOLDER, exports LIST, copies all into COPIES, cleans WAV into CLEANED,
//           saves its information text as INFO and offloads FOLDER into ARCHIVE)
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "win32/res/ResourceIds.h"

namespace {

constexpr wchar_t kMainCaption[] = L"Orvanet TK6200 Utility";
constexpr wchar_t kBoxCaption[] = L"tk6200-util";
constexpr DWORD kStepTimeoutMs = 60000;

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                      nullptr, nullptr);
  return result;
}

std::wstring Text(HWND window) {
  const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT copied =
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(copied));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

[[noreturn]] void Fail(const std::string& what) {
  std::printf("FAIL: %s\n", what.c_str());
  std::fflush(stdout);
  ExitProcess(1);
}

struct Search {
  DWORD process;
  const wchar_t* caption;
  HWND found = nullptr;
};

// A visible top-level window of the program with this caption.
HWND FindWindowOf(DWORD process, const wchar_t* caption) {
  Search search{process, caption};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != s->process || !IsWindowVisible(window) || Text(window) != s->caption)
          return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForWindow(DWORD process, const wchar_t* caption) {
  const ULONGLONG start = GetTickCount64();
  while (GetTickCount64() - start < kStepTimeoutMs) {
    if (HWND window = FindWindowOf(process, caption)) return window;
    Sleep(100);
  }
  Fail("no window \"" + Narrow(caption) + "\"");
}

// The texts of a message box's static controls (its message), joined.
std::string BoxText(HWND box) {
  std::wstring text;
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT))
    if (ClassOf(child) == L"Static") text += Text(child);
  return Narrow(text);
}

void Click(HWND button) {
  if (button == nullptr) Fail("no button to click");
  PostMessageW(button, BM_CLICK, 0, 0);
}

// Answers the program's boxes until the work started last is done: Yes to a question,
// OK to a message. Returns the boxes' texts.
std::vector<std::string> AnswerUntilIdle(DWORD process, HWND main, int watchedButton) {
  std::vector<std::string> texts;
  const ULONGLONG start = GetTickCount64();
  ULONGLONG idleSince = 0;
  while (GetTickCount64() - start < kStepTimeoutMs) {
    Sleep(100);
    if (HWND box = FindWindowOf(process, kBoxCaption)) {
      idleSince = 0;
      const std::string text = BoxText(box);
      HWND yes = GetDlgItem(box, IDYES);
      std::printf("box: %s -> %s\n", text.c_str(), yes != nullptr ? "Yes" : "OK");
      texts.push_back(text);
      Click(yes != nullptr ? yes : GetDlgItem(box, IDOK));
      // The box is gone before the next one is looked for.
      for (int i = 0; i < 50 && IsWindow(box); ++i) Sleep(100);
      continue;
    }
    if (IsWindowEnabled(GetDlgItem(main, watchedButton)) &&
        IsWindowEnabled(GetDlgItem(main, IDC_EXIT))) {
      if (idleSince == 0) idleSince = GetTickCount64();
      if (GetTickCount64() - idleSince > 1500) return texts;
    } else {
      idleSince = 0;
    }
  }
  Fail("the work did not end");
}

// The open dialog: the file name typed into its name field, then Open.
void ChooseInOpenDialog(DWORD process, const std::wstring& path) {
  HWND dialog = WaitForWindow(process, L"Open");
  HWND name = GetDlgItem(dialog, 0x47c);                  // the file name combo box
  if (name == nullptr) name = GetDlgItem(dialog, 0x480);  // the file name edit field
  if (name == nullptr) Fail("no file name field in the open dialog");
  SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  Click(GetDlgItem(dialog, IDOK));
  std::printf("open dialog: %s\n", Narrow(path).c_str());
}

void SelectCard(HWND main, const std::wstring& image) {
  HWND cards = GetDlgItem(main, IDC_CARD_SELECTOR);
  const LRESULT count = SendMessageW(cards, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    std::wstring item(static_cast<size_t>(SendMessageW(cards, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
    SendMessageW(cards, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
    std::printf("card: %s\n", Narrow(item.c_str()).c_str());
    if (item.find(image) != 0) continue;
    SendMessageW(cards, CB_SETCURSEL, i, 0);
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_CARD_SELECTOR, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(cards));
    return;
  }
  Fail("the image is not in the card selector");
}

bool SystemOlderThan62() {
  OSVERSIONINFOEXW wanted{};
  wanted.dwOSVersionInfoSize = sizeof(wanted);
  wanted.dwMajorVersion = 6;
  wanted.dwMinorVersion = 2;
  DWORDLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
  return !VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR,
                             mask);
}

int PrintResources(const wchar_t* program) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(program, &handle);
  std::vector<char> info(size);
  if (size == 0 || !GetFileVersionInfoW(program, 0, size, info.data())) Fail("no version resource");
  for (const wchar_t* key :
       {L"FileVersion", L"ProductVersion", L"FileDescription", L"OriginalFilename"}) {
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + key;
    if (VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length))
      std::printf("%s: %s\n", Narrow(key).c_str(), Narrow(value).c_str());
  }
  HMODULE module = LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  HRSRC manifest = module != nullptr
                       ? FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))
                       : nullptr;
  if (manifest == nullptr) Fail("no manifest resource");
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, manifest)));
  std::printf("manifest:\n%.*s\n", static_cast<int>(SizeofResource(module, manifest)), bytes);
  return 0;
}

// The system's folder picker: a visible dialog of the program that is none of its own.
HWND WaitForFolderPicker(DWORD process, const std::wstring& folder) {
  struct Found {
    DWORD process;
    HWND window = nullptr;
  } found{process};
  const ULONGLONG start = GetTickCount64();
  while (GetTickCount64() - start < kStepTimeoutMs) {
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto* f = reinterpret_cast<Found*>(data);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          if (owner != f->process || !IsWindowVisible(window)) return TRUE;
          // A system dialog: none of the program's own windows.
          const std::wstring caption = Text(window);
          if (ClassOf(window) != L"#32770" || caption == kMainCaption ||
              caption.rfind(L"File management", 0) == 0 || caption == L"Copy And Rename")
            return TRUE;
          f->window = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (found.window != nullptr) {
      // The folder's path typed into the name field.
      HWND name = GetDlgItem(found.window, 1152);
      if (name == nullptr) name = GetDlgItem(found.window, 0x47c);
      if (name == nullptr) Fail("no name field in the folder picker");
      SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
      std::printf("folder picker \"%s\": %s\n", Narrow(Text(found.window)).c_str(),
                  Narrow(folder).c_str());
      return found.window;
    }
    Sleep(100);
  }
  Fail("no folder browser");
}

// A visible top-level window of the program whose caption starts with this text.
HWND WaitForCaptionStart(DWORD process, const std::wstring& start) {
  const ULONGLONG begin = GetTickCount64();
  while (GetTickCount64() - begin < kStepTimeoutMs) {
    struct Found {
      DWORD process;
      const std::wstring* start;
      HWND window = nullptr;
    } found{process, &start};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto* f = reinterpret_cast<Found*>(data);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          if (owner != f->process || !IsWindowVisible(window) ||
              Text(window).rfind(*f->start, 0) != 0)
            return TRUE;
          f->window = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (found.window != nullptr) return found.window;
    Sleep(100);
  }
  Fail("no window starting \"" + Narrow(start) + "\"");
}

// Answers message boxes with OK until `window` has closed; returns their texts.
std::vector<std::string> AnswerUntilClosed(DWORD process, HWND window) {
  std::vector<std::string> texts;
  for (int i = 0; i < 300 && IsWindow(window); ++i) {
    if (HWND box = FindWindowOf(process, kBoxCaption)) {
      texts.push_back(BoxText(box));
      std::printf("box: %s -> OK\n", texts.back().c_str());
      Click(GetDlgItem(box, IDOK));
      for (int j = 0; j < 50 && IsWindow(box); ++j) Sleep(100);
      continue;
    }
    Sleep(100);
  }
  if (IsWindow(window)) Fail("the dialog did not close");
  return texts;
}

// Types into a dialog's field as a paste would.
void SetFieldText(HWND dialog, int control, const std::wstring& text) {
  SendMessageW(GetDlgItem(dialog, control), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Waits for a message box, answers it with OK and returns its text.
std::string AnswerBox(DWORD process) {
  HWND box = WaitForWindow(process, kBoxCaption);
  const std::string text = BoxText(box);
  Click(GetDlgItem(box, IDOK));
  for (int i = 0; i < 50 && IsWindow(box); ++i) Sleep(100);
  if (IsWindow(box)) Fail("the box did not close");
  return text;
}

}  // namespace

// The save dialog of "Save file": the name typed in, then Save; questions answered until
// the dialog that asked for it has closed.
void SaveAs(DWORD process, HWND owner, const std::wstring& path) {
  HWND save = WaitForWindow(process, L"Save As");
  HWND field = GetDlgItem(save, 0x47c);
  if (field == nullptr) field = GetDlgItem(save, 0x480);
  SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  Click(GetDlgItem(save, IDOK));
  for (int i = 0; i < 100 && IsWindow(owner); ++i) {
    if (HWND box = FindWindowOf(process, kBoxCaption)) {
      std::printf("box: %s -> %s\n", BoxText(box).c_str(), GetDlgItem(box, IDYES) ? "Yes" : "OK");
      Click(GetDlgItem(box, GetDlgItem(box, IDYES) ? IDYES : IDOK));
    }
    Sleep(100);
  }
  if (IsWindow(owner)) Fail("the dialog did not close on Save file");
}

// The save dialog: the name typed in, then Save; waits until it has closed.
void SaveNamed(DWORD process, const std::wstring& path) {
  HWND save = WaitForWindow(process, L"Save As");
  HWND field = GetDlgItem(save, 0x47c);
  if (field == nullptr) field = GetDlgItem(save, 0x480);
  SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  Click(GetDlgItem(save, IDOK));
  for (int i = 0; i < 100 && IsWindow(save); ++i) Sleep(100);
  if (IsWindow(save)) Fail("the save dialog did not close");
}

// "New list", "Add" of one recording through the open dialog, then "Save file".
void MakePlayList(DWORD process, HWND main, const std::wstring& recording,
                  const std::wstring& path) {
  Click(GetDlgItem(main, IDC_NEW_LIST));
  HWND dialog = WaitForWindow(process, L"TK6200 Play list file");
  if (IsWindowEnabled(GetDlgItem(dialog, IDC_PLAY_DELETE))) Fail("Delete enabled in an empty list");
  Click(GetDlgItem(dialog, IDC_PLAY_ADD));
  ChooseInOpenDialog(process, recording);
  for (int i = 0; i < 50 && SendMessageW(GetDlgItem(dialog, IDC_PLAY_LIST), LB_GETCOUNT, 0, 0) != 1;
       ++i)
    Sleep(100);
  if (SendMessageW(GetDlgItem(dialog, IDC_PLAY_LIST), LB_GETCOUNT, 0, 0) != 1)
    Fail("the play list does not show the added file");
  Click(GetDlgItem(dialog, IDOK));
  SaveAs(process, dialog, path);
  std::printf("play list saved: %s\n", Narrow(path).c_str());
}

// "New file", "Add new", the editor's name field and "Save", then "Save file" under
// the given name: a collection with one default profile of that name.
void MakeCollection(DWORD process, HWND main, const std::wstring& name, const std::wstring& path) {
  Click(GetDlgItem(main, IDC_NEW_FILE));
  HWND collection = WaitForWindow(process, L"TK6200 recording profile file");
  if (IsWindowEnabled(GetDlgItem(collection, IDC_EDIT_PROFILE)))
    Fail("Edit enabled in an empty collection");
  Click(GetDlgItem(collection, IDC_ADD_NEW));
  HWND editor = WaitForWindow(process, L"TK6200 recording profile");
  SendMessageW(GetDlgItem(editor, IDC_PROFILE_NAME), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(name.c_str()));
  Click(GetDlgItem(editor, IDOK));
  for (int i = 0; i < 100 && IsWindow(editor); ++i) Sleep(100);
  if (IsWindow(editor)) Fail("the editor did not close on Save");
  if (SendMessageW(GetDlgItem(collection, IDC_PROFILE_LIST), LB_GETCOUNT, 0, 0) != 1)
    Fail("the collection does not list the new profile");
  Click(GetDlgItem(collection, IDOK));
  SaveAs(process, collection, path);
  std::printf("collection saved: %s\n", Narrow(path).c_str());
}

// Starts the program with the image, answers the version warning where the system is
// older, and chooses the image in the card selector.
HWND StartWithCard(const wchar_t* program, const std::wstring& image,
                   PROCESS_INFORMATION& process) {
  std::wstring command = L"\"" + std::wstring(program) + L"\" \"" + image + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  if (!CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    Fail("the program does not start");
  const DWORD id = process.dwProcessId;
  if (SystemOlderThan62()) {
    HWND warning = WaitForWindow(id, L"Version Not Supported");
    std::printf("version warning: %s\n", BoxText(warning).c_str());
    Click(GetDlgItem(warning, IDOK));
  }
  HWND main = WaitForWindow(id, kMainCaption);
  std::printf("main window: found\n");
  if (IsWindowEnabled(GetDlgItem(main, IDC_TRANSFER_FILE)))
    Fail("Transfer file enabled with no card");

  SelectCard(main, image);
  AnswerUntilIdle(id, main, IDC_FORMAT);
  if (!IsWindowEnabled(GetDlgItem(main, IDC_TRANSFER_FILE)))
    Fail("Transfer file disabled for a FAT32 card");
  return main;
}

// The recorded data files from the window: "File management" lists the folder the
// program was started in (the folder browser starts there), "Export" writes the list,
// "Copy && Rename" copies every recording with date and prefix into `copies`, "Survey..."
// sets GUANO fields, a zone and time expansion x10, then "Clean file" cleans one recording
// with them, "Info" saves the information text of that recording, and "Offload" copies
// the folder into `archive` under the site POND4.
int DriveDataFiles(const wchar_t* program, const std::wstring& folder, const std::wstring& list,
                   const std::wstring& copies, const std::wstring& recording,
                   const std::wstring& cleaned, const std::wstring& info,
                   const std::wstring& archive) {
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + std::wstring(program) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  if (!CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                      &startup, &process))
    Fail("the program does not start");
  const DWORD id = process.dwProcessId;
  if (SystemOlderThan62()) Click(GetDlgItem(WaitForWindow(id, L"Version Not Supported"), IDOK));
  HWND main = WaitForWindow(id, kMainCaption);

  std::printf("-- File management\n");
  Click(GetDlgItem(main, IDC_FILE_MANAGEMENT));
  Click(GetDlgItem(WaitForFolderPicker(id, folder), IDOK));
  HWND files = WaitForCaptionStart(id, L"File management");
  HWND view = GetDlgItem(files, IDC_FILE_LIST);
  const LRESULT count = SendMessageW(view, LVM_GETITEMCOUNT, 0, 0);
  std::printf("listed: %d recordings (%s)\n", static_cast<int>(count), Narrow(Text(files)).c_str());
  if (count < 2) Fail("the list shows fewer than two recordings");
  if (IsWindowEnabled(GetDlgItem(files, IDC_LIST_COPY_RENAME)))
    Fail("Copy && Rename enabled with nothing selected");
  Click(GetDlgItem(files, IDC_LIST_EXPORT));
  SaveNamed(id, list);
  std::printf("exported: %s\n", Narrow(list).c_str());

  std::printf("-- Copy && Rename\n");
  // Every row selected as a person does it: a click on the first row, a shift-click on
  // the last (item structures do not cross into the program's address space).
  RECT client{};
  GetClientRect(view, &client);
  RECT header{};
  GetWindowRect(FindWindowExW(view, nullptr, L"SysHeader32", nullptr), &header);
  const int top = header.bottom - header.top;
  const int perPage = std::max(1, static_cast<int>(SendMessageW(view, LVM_GETCOUNTPERPAGE, 0, 0)));
  const int rowHeight = (client.bottom - top) / perPage;
  auto clickRow = [&](int row, WPARAM keys) {
    const LPARAM at = MAKELPARAM(20, top + row * rowHeight + rowHeight / 2);
    SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
    SendMessageW(view, WM_LBUTTONUP, keys, at);
  };
  clickRow(0, 0);
  clickRow(static_cast<int>(count) - 1, MK_SHIFT);
  for (int i = 0; i < 50 && !IsWindowEnabled(GetDlgItem(files, IDC_LIST_COPY_RENAME)); ++i)
    Sleep(100);
  if (!IsWindowEnabled(GetDlgItem(files, IDC_LIST_COPY_RENAME)))
    Fail("Copy && Rename disabled with every row selected");
  // The close box leaves Copy And Rename without copying anything.
  Click(GetDlgItem(files, IDC_LIST_COPY_RENAME));
  HWND closed = WaitForWindow(id, L"Copy And Rename");
  PostMessageW(closed, WM_CLOSE, 0, 0);
  for (int i = 0; i < 50 && IsWindow(closed); ++i) Sleep(100);
  if (IsWindow(closed)) Fail("the close box did not close Copy And Rename");
  std::error_code error;
  if (!std::filesystem::is_empty(copies, error) || error)
    Fail("Copy And Rename copied when closed");
  Click(GetDlgItem(files, IDC_LIST_COPY_RENAME));
  HWND copy = WaitForWindow(id, L"Copy And Rename");
  std::printf("destination at first: %s\n",
              Narrow(Text(GetDlgItem(copy, IDC_COPY_DESTINATION))).c_str());
  // The field is read-only for the person; Browse starts at what it holds and gives it back.
  SendMessageW(GetDlgItem(copy, IDC_COPY_DESTINATION), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(copies.c_str()));
  Click(GetDlgItem(copy, IDC_COPY_BROWSE));
  Click(GetDlgItem(WaitForFolderPicker(id, copies), IDOK));
  Sleep(500);
  std::printf("destination after Browse: %s\n",
              Narrow(Text(GetDlgItem(copy, IDC_COPY_DESTINATION))).c_str());
  SendMessageW(GetDlgItem(copy, IDC_COPY_WITH_DATE), BM_SETCHECK, BST_CHECKED, 0);
  SetFieldText(copy, IDC_COPY_PREFIX, L"A-");
  SetFieldText(copy, IDC_COPY_SUFFIX, L"-x");
  Click(GetDlgItem(copy, IDOK));
  AnswerUntilClosed(id, copy);
  Click(GetDlgItem(files, IDOK));
  for (int i = 0; i < 50 && IsWindow(files); ++i) Sleep(100);
  if (IsWindow(files)) Fail("Close did not close the list");

  std::printf("-- Survey\n");
  // Fields, a zone and x10 for the cleaned copy; a wrong zone first, which is refused with
  // its reason while the dialog stays open with what was typed.
  // Cancel forgets what was typed.
  Click(GetDlgItem(main, IDC_SURVEY_FIELDS));
  HWND cancelled = WaitForWindow(id, L"Survey metadata");
  const std::wstring zoneBefore = Text(GetDlgItem(cancelled, IDC_SURVEY_ZONE));
  SetFieldText(cancelled, IDC_SURVEY_ZONE, L"+05:00");
  Click(GetDlgItem(cancelled, IDCANCEL));
  for (int i = 0; i < 50 && IsWindow(cancelled); ++i) Sleep(100);
  if (IsWindow(cancelled)) Fail("Cancel did not close the survey dialog");
  Click(GetDlgItem(main, IDC_SURVEY_FIELDS));
  HWND survey = WaitForWindow(id, L"Survey metadata");
  if (Text(GetDlgItem(survey, IDC_SURVEY_ZONE)) != zoneBefore)
    Fail("the survey dialog kept a zone that was cancelled");
  SetFieldText(survey, IDC_SURVEY_TEXT, L"NABat|Site Name: Pond 4\r\n# a comment\r\nNote: driven");
  SetFieldText(survey, IDC_SURVEY_ZONE, L"+02:00 and more");
  SendMessageW(GetDlgItem(survey, IDC_SURVEY_TIME_EXPANSION), CB_SETCURSEL, 2, 0);
  Click(GetDlgItem(survey, IDOK));
  std::printf("refused: %s\n", AnswerBox(id).c_str());
  if (!IsWindow(survey)) Fail("a wrong zone closed the survey dialog");
  SetFieldText(survey, IDC_SURVEY_ZONE, L"+02:00");
  Click(GetDlgItem(survey, IDOK));
  AnswerUntilClosed(id, survey);

  std::printf("-- Clean file\n");
  Click(GetDlgItem(main, IDC_CLEAN_FILE));
  ChooseInOpenDialog(id, recording);
  SaveNamed(id, cleaned);
  // The copy is made off the window's thread; the buttons come back when it is done.
  Sleep(300);
  for (int i = 0; i < 300 && !IsWindowEnabled(GetDlgItem(main, IDC_INFO)); ++i) Sleep(100);
  if (!IsWindowEnabled(GetDlgItem(main, IDC_INFO))) Fail("the buttons stayed disabled after Clean");

  std::printf("-- Info\n");
  Click(GetDlgItem(main, IDC_INFO));
  ChooseInOpenDialog(id, recording);
  HWND infoDialog = WaitForWindow(id, L"Data file information");
  std::printf("recorder file name: %s\n",
              Narrow(Text(GetDlgItem(infoDialog, IDC_INFO_RECORDER_NAME))).c_str());
  Click(GetDlgItem(infoDialog, IDCANCEL));  // "Save"
  SaveNamed(id, info);
  Click(GetDlgItem(infoDialog, IDOK));
  for (int i = 0; i < 50 && IsWindow(infoDialog); ++i) Sleep(100);
  if (IsWindow(infoDialog)) Fail("Close did not close the information dialog");

  std::printf("-- Offload\n");
  // No card is selected: the folder is typed in, as the field allows.
  Click(GetDlgItem(main, IDC_OFFLOAD));
  HWND offload = WaitForWindow(id, L"Offload");
  SetFieldText(offload, IDC_OFFLOAD_CARD, folder);
  Click(GetDlgItem(offload, IDOK));  // no archive yet: refused with a box
  std::printf("refused: %s\n", AnswerBox(id).c_str());
  if (!IsWindow(offload)) Fail("Offload without an archive closed the dialog");
  SetFieldText(offload, IDC_OFFLOAD_ARCHIVE, archive);
  SetFieldText(offload, IDC_OFFLOAD_SITE, L"POND4");
  Click(GetDlgItem(offload, IDOK));
  for (const std::string& text : AnswerUntilClosed(id, offload))
    std::printf("summary: %s\n", text.c_str());

  std::printf("-- status pane\n%s\n-- end of status pane\n",
              Narrow(Text(GetDlgItem(main, IDC_STATUS_PANE))).c_str());
  Click(GetDlgItem(main, IDC_EXIT));
  if (WaitForSingleObject(process.hProcess, kStepTimeoutMs) != WAIT_OBJECT_0)
    Fail("Exit did not end the program");
  std::printf("exit: the program ended\n");
  return 0;
}

int wmain(int argc, wchar_t** argv) {
  if (argc == 10 && std::wstring(argv[1]) == L"--datafiles")
    return DriveDataFiles(argv[2], argv[3], argv[4], argv[5], argv[6], argv[7], argv[8], argv[9]);
  if (argc == 3 && std::wstring(argv[1]) == L"--resources") return PrintResources(argv[2]);
  PROCESS_INFORMATION process{};
  if (argc == 4 && std::wstring(argv[1]) == L"--start") {
    HWND main = StartWithCard(argv[2], argv[3], process);
    Click(GetDlgItem(main, IDC_EXIT));
    if (WaitForSingleObject(process.hProcess, kStepTimeoutMs) != WAIT_OBJECT_0)
      Fail("Exit did not end the program");
    std::printf("exit: the program ended\n");
    return 0;
  }
  const bool editor = argc == 4 && std::wstring(argv[1]) == L"--editor";
  if (argc == 4 && (std::wstring(argv[1]) == L"--select" || editor)) {
    HWND main = StartWithCard(argv[2], argv[3], process);
    if (editor) {
      Click(GetDlgItem(main, IDC_NEW_FILE));
      Click(GetDlgItem(WaitForWindow(process.dwProcessId, L"TK6200 recording profile file"),
                       IDC_ADD_NEW));
      WaitForWindow(process.dwProcessId, L"TK6200 recording profile");
    }
    std::printf("ready\n");
    std::fflush(stdout);
    WaitForSingleObject(process.hProcess, INFINITE);
    return 0;
  }
  if (argc != 7) {
    std::printf("usage: tk6200-util-driver PROGRAM IMAGE PROFILE NEW_COLLECTION WAV NEW_LIST\n");
    return 2;
  }
  const std::wstring profile = argv[3];
  HWND main = StartWithCard(argv[1], argv[2], process);
  const DWORD id = process.dwProcessId;

  std::printf("-- Format\n");
  Click(GetDlgItem(main, IDC_FORMAT));
  AnswerUntilIdle(id, main, IDC_FORMAT);

  std::printf("-- Transfer file\n");
  Click(GetDlgItem(main, IDC_TRANSFER_FILE));
  ChooseInOpenDialog(id, profile);
  AnswerUntilIdle(id, main, IDC_FORMAT);

  std::printf("-- New file\n");
  MakeCollection(id, main, L"WINE2", argv[4]);
  std::printf("-- New list\n");
  MakePlayList(id, main, argv[5], argv[6]);

  std::printf("-- status pane\n%s\n-- end of status pane\n",
              Narrow(Text(GetDlgItem(main, IDC_STATUS_PANE))).c_str());
  Click(GetDlgItem(main, IDC_EXIT));
  if (WaitForSingleObject(process.hProcess, kStepTimeoutMs) != WAIT_OBJECT_0)
    Fail("Exit did not end the program");
  std::printf("exit: the program ended\n");
  return 0;
}
