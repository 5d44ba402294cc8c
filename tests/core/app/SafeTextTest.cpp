/*
 * Checks the functions that make arbitrary bytes fit to show or store: one for display, one for
 * JSON strings and one that only repairs UTF-8. Fixed examples pin the exact output, and loops
 * over all two-byte strings check that the output is valid UTF-8 whatever comes in.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/SafeText.h"

namespace tk6200 {
namespace {

// Controls become \xNN, and a C1 control written as two bytes is shown as one code, \x9B. In the
// overlong, surrogate and too-large examples each byte gets its own U+FFFD, so three bad bytes
// give three.
TEST(SafeText, PrintableTextShowsControlsAndReplacesWhatIsNoUtf8) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain text", "plain text"},
      {"NACHT\xC3\xA9 \xE2\x82\xAC \xF0\x9F\xA6\x87",
       "NACHT\xC3\xA9 \xE2\x82\xAC \xF0\x9F\xA6\x87"},
      {"\x1B[2J\x1B]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
      {"a\tb\nc\rd\x7F", "a\\x09b\\x0Ac\\x0Dd\\x7F"},
      {std::string("zero\0byte", 9), "zero\\x00byte"},
      {"\xC2\x9B"
       "31m",
       "\\x9B31m"},                              // C1 control (CSI) written as UTF-8
      {"caf\xE9", "caf\xEF\xBF\xBD"},            // Windows-1252, not UTF-8
      {"\xC3", "\xEF\xBF\xBD"},                  // cut-off sequence
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong '/'
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // > U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrintableText(c.in), c.out) << c.in;
    EXPECT_TRUE(IsValidUtf8(PrintableText(c.in))) << c.in;
  }
}

TEST(SafeText, JsonQuotedIsValidJsonText) {
  EXPECT_EQ(JsonQuoted("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(JsonQuoted("\t\n\r\x1B"), "\"\\t\\n\\r\\u001b\"");
  // U+0085 is valid UTF-8 and JSON would allow it raw, yet it is escaped like the other controls.
  EXPECT_EQ(JsonQuoted("\xC2\x85"), "\"\\u0085\"");
  EXPECT_EQ(JsonQuoted("R\xFF.WAV"), "\"R\xEF\xBF\xBD.WAV\"");
  // Every single byte value and every pair gives valid UTF-8.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string bytes{static_cast<char>(a), static_cast<char>(b)};
      ASSERT_TRUE(IsValidUtf8(JsonQuoted(bytes))) << a << " " << b;
      ASSERT_TRUE(IsValidUtf8(PrintableText(bytes))) << a << " " << b;
    }
  }
}

TEST(SafeText, ValidUtf8ReplacesOnlyWhatIsNoUtf8) {
  // Unlike the two functions above, this one leaves tab, escape and C1 controls as they are; only
  // the lone E9 changes.
  EXPECT_EQ(ValidUtf8("caf\xE9 \xC3\xA9\t\x1B\xC2\x85"), "caf\xEF\xBF\xBD \xC3\xA9\t\x1B\xC2\x85");
  EXPECT_EQ(ValidUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string bytes{static_cast<char>(a), static_cast<char>(b)};
      const std::string valid = ValidUtf8(bytes);
      ASSERT_TRUE(IsValidUtf8(valid)) << a << " " << b;
      // Valid input must come back byte for byte, so the repair can be applied twice without harm.
      if (IsValidUtf8(bytes)) {
        ASSERT_EQ(valid, bytes) << a << " " << b;
      }
    }
  }
}

}  // namespace
}  // namespace tk6200
