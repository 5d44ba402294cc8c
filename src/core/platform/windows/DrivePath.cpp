#include "platform/windows/DrivePath.h"

namespace tk6200 {
namespace {

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::optional<char> DriveLetterOf(const std::string& path) {
  std::string rest = path;
  if (rest.size() >= 4 && (rest[0] == '\\' || rest[0] == '/') &&
      (rest[1] == '\\' || rest[1] == '/') && rest[2] == '.' && (rest[3] == '\\' || rest[3] == '/'))
    rest = rest.substr(4);
  if (rest.size() < 2 || rest.size() > 3 || !IsLetter(rest[0]) || rest[1] != ':')
    return std::nullopt;
  if (rest.size() == 3 && rest[2] != '\\' && rest[2] != '/') return std::nullopt;
  return Upper(rest[0]);
}

std::wstring DriveRoot(char letter) {
  return std::wstring{static_cast<wchar_t>(letter), L':', L'\\'};
}

std::wstring VolumeDevicePath(char letter) {
  return std::wstring{L'\\', L'\\', L'.', L'\\', static_cast<wchar_t>(letter), L':'};
}

}  // namespace tk6200
