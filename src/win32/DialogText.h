#pragma once

#include <windows.h>

#include <string>

namespace tk6200::win32 {

// A control's text as UTF-8.
std::string ControlText(HWND dialog, int id);
void SetControlText(HWND dialog, int id, const std::string& text);

}  // namespace tk6200::win32
