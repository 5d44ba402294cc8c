#pragma once

#include <string>
#include <string_view>

namespace tk6200 {

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates.
bool IsUtf8(std::string_view text);

// The text with every byte that is not part of well-formed UTF-8 replaced by U+FFFD:
// file names on Linux are bytes, while JSON and XML documents must be UTF-8.
std::string ValidUtf8(std::string_view text);

}  // namespace tk6200
