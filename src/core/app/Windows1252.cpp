/*
 * Converts between Windows-1252 bytes and UTF-8 text, one character at a time and with no state
 * kept between calls. Decoding cannot refuse input, because each byte value has a code point: the
 * table gives those for 0x80 to 0x9F, and elsewhere the byte is its own code point. Encoding
 * checks and reads one UTF-8 character, searches for its byte, and stops at the first character
 * that fails either step.
 */
#include "app/Windows1252.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace tk6200 {
namespace {

// The code points of the bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes are enough here, since the largest code point the decoder passes in is 0x2122. For
// example 0x20AC comes out as E2 82 AC.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Code points 0x80 to 0x9F go through the table too: 0x81 finds itself at index 1, but 0x80 is not
// in it and gives -1. 0x20AC, at index 0, gives 0x80.
int ByteFor(char32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<int>(code);
  for (std::size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] == code) return static_cast<int>(0x80 + i);
  return -1;
}

// Decodes one UTF-8 character at text[at]; its length in length, or 0 when malformed.
char32_t NextCodePoint(std::string_view text, std::size_t at, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // Length, not the returned code, tells failure: a NUL byte is valid and returns code 0 with
  // length 1.
  length = 0;
  std::size_t count = 0;
  char32_t code = 0;
  if (lead < 0x80) {
    length = 1;
    return lead;
  }
  // 0xC0 and 0xC1 could only start overlong forms, so two-byte characters need no range check
  // later.
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  // A character cut off by the end of the text is malformed; this check also keeps the loop inside
  // the text.
  if (at + count > text.size()) return 0;
  for (std::size_t i = 1; i < count; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not characters.
  if ((count == 3 && code < 0x800) || (count == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
      (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  length = count;
  return code;
}

}  // namespace

std::string DecodeWindows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    // Plain char may be signed; without the cast 0xE9 could be negative and miss its code point.
    const auto byte = static_cast<unsigned char>(c);
    AppendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char32_t{byte});
  }
  return out;
}

Windows1252Text EncodeWindows1252(std::string_view utf8) {
  Windows1252Text result;
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t length = 0;
    const char32_t code = NextCodePoint(utf8, at, length);
    const int byte = length == 0 ? -1 : ByteFor(code);
    if (byte < 0) {
      // Both branches leave refused non-empty, which is what makes Ok() false; bytes then holds
      // only the part before the failure.
      if (length == 0) {
        char shown[8];
        std::snprintf(shown, sizeof shown, "\\x%02X", static_cast<unsigned char>(utf8[at]));
        result.refused = shown;
      } else {
        result.refused = std::string(utf8.substr(at, length));
      }
      return result;
    }
    result.bytes += static_cast<char>(byte);
    at += length;
  }
  return result;
}

std::string UnencodableMessage(std::string_view what, std::string_view refused) {
  return std::string(what) + " can not hold the character '" + std::string(refused) +
         "' (the recorder stores names in Windows-1252)!";
}

}  // namespace tk6200
