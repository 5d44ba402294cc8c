#pragma once

#include <windows.h>

#include <string>

namespace tk6200::win32 {

// A tooltip over one control of a dialog, also while the control is greyed out (a
// disabled control gets no mouse messages; its dialog does). Empty text shows nothing.
class ControlToolTip {
 public:
  void Attach(HWND dialog, int controlId);
  void SetText(const std::string& text);

 private:
  HWND tip_ = nullptr;
  HWND dialog_ = nullptr;
  HWND control_ = nullptr;
  std::wstring text_;
};

}  // namespace tk6200::win32
