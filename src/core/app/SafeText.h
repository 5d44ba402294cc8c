#pragma once

#include <string>
#include <string_view>

namespace tk6200 {

// Text that comes from files, card entries and recordings, as this program prints or
// exports it: always valid UTF-8. Every byte that is not part of a valid UTF-8 sequence
// becomes U+FFFD; control characters (C0, DEL, C1) are shown, never acted on.

// For terminals and text files: a control character becomes "\xNN" (ESC as "\x1B").
std::string PrintableText(std::string_view bytes);

// A JSON string, quotes included: control characters as \u00NN, quote and backslash
// escaped.
std::string JsonQuoted(std::string_view bytes);

// The bytes with every one that is not part of a valid UTF-8 sequence replaced by U+FFFD,
// control characters kept: for documents (JSON, XML) that escape them their own way.
std::string ValidUtf8(std::string_view bytes);

// Whether the bytes are valid UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

}  // namespace tk6200
