/*
 * Compares the version the system reports with 6.2 and shows a message box when it is lower.
 */
#include "win32/VersionCheck.h"

#include <windows.h>

namespace tk6200::win32 {

bool SystemVersionSupported() {
  OSVERSIONINFOEXW wanted{};
  wanted.dwOSVersionInfoSize = sizeof(wanted);
  wanted.dwMajorVersion = 6;
  wanted.dwMinorVersion = 2;
  wanted.wServicePackMajor = 0;
  DWORDLONG mask = 0;
  // The parts are compared in order of weight, so 10.0 passes on its major number although its
  // minor 0 is below 2.
  mask = VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
  return VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR,
                            mask) != FALSE;
}

void WarnWhenVersionNotSupported() {
  if (!SystemVersionSupported())
    MessageBoxA(nullptr, kVersionNotSupportedText, kVersionNotSupportedCaption, MB_OK);
}

}  // namespace tk6200::win32
