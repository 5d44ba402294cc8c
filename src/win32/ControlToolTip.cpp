#include "win32/ControlToolTip.h"

#include <commctrl.h>

#include <array>

#include "platform/windows/WideText.h"

namespace tk6200::win32 {
namespace {

// Two tools for one control: the control itself while it is enabled, and its place on
// the dialog while it is greyed out.
std::array<TOOLINFOW, 2> ToolsOf(HWND dialog, HWND control, wchar_t* text) {
  std::array<TOOLINFOW, 2> tools{};
  for (TOOLINFOW& tool : tools) {
    tool.cbSize = sizeof(tool);
    tool.hwnd = dialog;
    tool.lpszText = text;
  }
  tools[0].uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tools[0].uId = reinterpret_cast<UINT_PTR>(control);
  tools[1].uFlags = TTF_SUBCLASS;
  tools[1].uId = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  GetWindowRect(control, &tools[1].rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&tools[1].rect), 2);
  return tools;
}

}  // namespace

void ControlToolTip::Attach(HWND dialog, int controlId) {
  dialog_ = dialog;
  control_ = GetDlgItem(dialog, controlId);
  // Owned by the dialog: it goes when the dialog does.
  tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                         WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, nullptr, nullptr);
  if (tip_ == nullptr || control_ == nullptr) return;
  for (TOOLINFOW& tool : ToolsOf(dialog_, control_, text_.data()))
    SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // Room for the longest reasons on more than one line.
  SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 400);
}

void ControlToolTip::SetText(const std::string& text) {
  text_ = WideFromUtf8(text);
  if (tip_ == nullptr || control_ == nullptr) return;
  for (TOOLINFOW& tool : ToolsOf(dialog_, control_, text_.data()))
    SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace tk6200::win32
