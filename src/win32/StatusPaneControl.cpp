#include "win32/StatusPaneControl.h"

#include <richedit.h>

#include <string>

#include "platform/windows/WideText.h"
#include "win32/GuiThreadInteraction.h"

namespace tk6200::win32 {

void StatusPaneControl::Append(std::string_view text) {
  const std::string copy(text);
  RunOnGuiThread(dialog_, [&] { AppendHere(copy); });
}

void StatusPaneControl::AppendHere(std::string_view text) {
  // The log writes "\n" and "\r\n"; the control takes "\r\n" as one line end.
  std::wstring shown;
  for (wchar_t c : WideFromUtf8(std::string(text))) {
    if (c == L'\r') continue;
    if (c == L'\n') shown += L'\r';
    shown += c;
  }
  // At the end, leaving no selection behind, so later lines follow the earlier ones.
  const LPARAM end = GetWindowTextLengthW(control_) + 1;
  SendMessageW(control_, EM_SETSEL, static_cast<WPARAM>(end), end);
  SendMessageW(control_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(shown.c_str()));
  const LPARAM after = GetWindowTextLengthW(control_) + 1;
  SendMessageW(control_, EM_SETSEL, static_cast<WPARAM>(after), after);
  SendMessageW(control_, EM_SCROLLCARET, 0, 0);
  // A new line starts at the left edge, where its time stamp is.
  if (shown.find(L'\n') != std::wstring::npos) SendMessageW(control_, WM_HSCROLL, SB_LEFT, 0);
}

}  // namespace tk6200::win32
