#pragma once

#include <optional>
#include <string>

namespace tk6200 {

// The drive letter (upper case) of a path that names a whole drive: "E:", "E:\", "E:/"
// or the device path "\\.\E:"; nothing for any other path (a file, a folder on a drive).
std::optional<char> DriveLetterOf(const std::string& path);

// "E:\" for 'E': the root that the volume calls take.
std::wstring DriveRoot(char letter);
// "\\.\E:" for 'E': the volume's device, opened for raw sector access.
std::wstring VolumeDevicePath(char letter);

}  // namespace tk6200
