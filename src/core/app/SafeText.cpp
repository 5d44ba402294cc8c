/*
 * Makes arbitrary bytes fit to print or export in one pass over their UTF-8 sequences. Cleaned is
 * the shared loop: SequenceLength tells valid sequences from broken bytes, IsControl picks out
 * control characters, and the caller's function writes those in its own notation. IsValidUtf8
 * relies on the same SequenceLength, so it returns false exactly where the others would insert
 * U+FFFD.
 */
#include "app/SafeText.h"

#include <cstdint>
#include <cstdio>

namespace tk6200 {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The length of the valid UTF-8 sequence at `at`, or 0 when the byte there starts none.
size_t SequenceLength(std::string_view s, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint32_t code = 0;
  uint32_t least = 0;
  // C0 and C1 are left out because they could only start overlong forms of ASCII; leads from F5 up
  // would pass U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u, least = 0x10000;
  } else {
    return 0;
  }
  if (at + length > s.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3Fu);
  }
  // E0 80 80 decodes to 0, below the 0x800 a three-byte form must reach, so it is overlong; ED A0
  // 80 decodes to the surrogate D800.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// The code point of a valid sequence of up to two bytes (enough to tell C1 controls).
bool IsControl(std::string_view s, size_t at, size_t length) {
  const auto lead = static_cast<uint8_t>(s[at]);
  if (length == 1) return lead < 0x20 || lead == 0x7F;
  return length == 2 && lead == 0xC2 && static_cast<uint8_t>(s[at + 1]) < 0xA0;
}

// After lead C2 the second byte equals the code point: C2 9B is U+009B.
uint32_t ControlValue(std::string_view s, size_t at, size_t length) {
  const auto lead = static_cast<uint8_t>(s[at]);
  return length == 1 ? lead : static_cast<uint8_t>(s[at + 1]);
}

template <typename Control>
std::string Cleaned(std::string_view s, Control&& control) {
  std::string out;
  out.reserve(s.size());
  for (size_t at = 0; at < s.size();) {
    const size_t length = SequenceLength(s, at);
    if (length == 0) {
      out += kReplacement;
      // Only one byte is skipped, so a good character after a broken lead survives: E2 41 gives
      // U+FFFD, then "A".
      ++at;
      continue;
    }
    if (IsControl(s, at, length))
      control(out, ControlValue(s, at, length));
    else
      out.append(s.substr(at, length));
    at += length;
  }
  return out;
}

}  // namespace

std::string PrintableText(std::string_view bytes) {
  return Cleaned(bytes, [](std::string& out, uint32_t value) {
    char shown[8];
    std::snprintf(shown, sizeof shown, "\\x%02X", static_cast<unsigned>(value));
    out += shown;
  });
}

std::string JsonQuoted(std::string_view bytes) {
  std::string escaped;
  escaped.reserve(bytes.size());
  for (char c : bytes) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return "\"" +
         Cleaned(escaped,
                 [](std::string& out, uint32_t value) {
                   switch (value) {
                     case '\n':
                       out += "\\n";
                       return;
                     case '\r':
                       out += "\\r";
                       return;
                     case '\t':
                       out += "\\t";
                       return;
                     default:
                       char shown[8];
                       std::snprintf(shown, sizeof shown, "\\u%04x", static_cast<unsigned>(value));
                       out += shown;
                   }
                 }) +
         "\"";
}

std::string ValidUtf8(std::string_view bytes) {
  return Cleaned(bytes, [](std::string& out, uint32_t value) {
    if (value < 0x80)
      out += static_cast<char>(value);
    else
      out += {'\xC2', static_cast<char>(value)};  // a C1 control, as it was
  });
}

bool IsValidUtf8(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = SequenceLength(bytes, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace tk6200
