/*
 * Moves control text between UTF-8 strings and the wide-character window calls.
 */
#include "win32/DialogText.h"

#include "platform/windows/WideText.h"

namespace tk6200::win32 {

std::string ControlText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  // One more for the terminator; the resize cuts it off again, as the returned count leaves it
  // out.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return Utf8FromWide(text);
}

void SetControlText(HWND dialog, int id, const std::string& text) {
  SetDlgItemTextW(dialog, id, WideFromUtf8(text).c_str());
}

}  // namespace tk6200::win32
