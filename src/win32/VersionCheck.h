#pragma once

namespace tk6200::win32 {

inline constexpr const char* kVersionNotSupportedCaption = "Version Not Supported";
inline constexpr const char* kVersionNotSupportedText =
    "This application is for use on Windows 10 or later.\nIt is not tested on earlier Windows "
    "versions.";

// True when the system reports version 6.2 or later (without a list of supported systems
// in the manifest, Windows 8.1 and later report 6.2).
bool SystemVersionSupported();
// The warning of an older system: a box without owner or icon; start-up goes on.
void WarnWhenVersionNotSupported();

}  // namespace tk6200::win32
