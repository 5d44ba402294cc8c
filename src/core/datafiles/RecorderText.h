#pragma once

#include <string>
#include <string_view>

namespace tk6200 {

// The recorder writes its texts in the Windows-1252 code page; shown and exported on
// Linux they become UTF-8. The five bytes the code page leaves unassigned become U+FFFD.
std::string Utf8FromWindows1252(std::string_view text);

}  // namespace tk6200
