#pragma once

#include <string>

namespace tk6200 {

// Our paths and texts are UTF-8; the system's wide-character calls take UTF-16.
// Bytes that are no valid UTF-8 become U+FFFD, as the system's own conversion does.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
std::string Utf8FromWide(const wchar_t* text);

// The text of a Win32 error code in the system's language, without the line end.
std::string SystemErrorText(unsigned long error);

}  // namespace tk6200
