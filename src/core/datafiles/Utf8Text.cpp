/*
 * Checks or repairs UTF-8 by measuring one sequence at a time; a measured length of 0 makes the
 * check fail and the repair insert a replacement.
 */
#include "datafiles/Utf8Text.h"

namespace tk6200 {
namespace {

// The length of the well-formed UTF-8 sequence at `at`; 0 when there is none.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  const std::size_t length = c < 0x80           ? 1
                             : (c >> 5) == 0x6  ? 2
                             : (c >> 4) == 0xE  ? 3
                             : (c >> 3) == 0x1E ? 4
                                                : 0;
  // C0 and C1 could only start overlong forms, and leads above F4 lie past U+10FFFF. The size test
  // keeps the loop below inside the text.
  if (length == 0 || at + length > text.size() || (length == 2 && c < 0xC2) || c > 0xF4) return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 0;
  const auto second = length > 1 ? static_cast<unsigned char>(text[at + 1]) : 0u;
  // The second byte exposes what the lead cannot: E0 80 80 is overlong, ED A0 80 is a surrogate.
  if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second >= 0xA0) ||
      (c == 0xF0 && second < 0x90) || (c == 0xF4 && second >= 0x90))
    return 0;
  return length;
}

}  // namespace

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = SequenceLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = SequenceLength(text, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      // Skipping a single byte keeps what follows a broken lead: E2 41 becomes U+FFFD and then
      // "A".
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace tk6200
