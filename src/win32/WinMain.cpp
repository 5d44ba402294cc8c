// The Windows desktop program: prepares the process, warns on an older system, and runs
// the main window until it is closed.
#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/windows/WideText.h"
#include "win32/MainWindow.h"
#include "win32/VersionCheck.h"
#include "win32/Win32UserInteraction.h"

namespace {

// Card images named on the command line are listed beside the removable drives.
std::vector<std::string> ImageArguments() {
  std::vector<std::string> images;
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return images;
  for (int i = 1; i < count; ++i) images.push_back(tk6200::Utf8FromWide(arguments[i]));
  LocalFree(arguments);
  return images;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof(controls),
                                ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  // The status pane's control class.
  LoadLibraryW(L"riched20.dll");
  // The folder pickers are shell dialogs.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  tk6200::win32::WarnWhenVersionNotSupported();

  tk6200::win32::Win32UserInteraction ui;
  tk6200::win32::MainWindow window(instance, ui, ImageArguments());
  const int result = window.Run();
  if (SUCCEEDED(com)) CoUninitialize();
  return result;
}
