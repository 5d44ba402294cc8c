/*
 * Checks the conversion between Windows-1252 bytes and UTF-8 in both directions. Decoding accepts
 * all the bytes tried, while encoding can fail and then names the piece it could not convert.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/Windows1252.h"

namespace tk6200 {
namespace {

TEST(Windows1252, DecodesTheRecordersBytes) {
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"Rec 1", "Rec 1"},
      {"M\xFC"
       "ller",
       "Müller"},
      {"\x80 \x9F \xA0\xFF", "€ Ÿ \u00A0ÿ"},
      {"\x8A\x9A\x8E\x9E", "ŠšŽž"},
      {"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeWindows1252(c.bytes), c.text) << c.bytes;
}

TEST(Windows1252, EveryByteSurvivesDecodeAndEncode) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const Windows1252Text back = EncodeWindows1252(DecodeWindows1252(all));
  ASSERT_TRUE(back.Ok()) << back.refused;
  EXPECT_EQ(back.bytes, all);
}

TEST(Windows1252, RefusesWhatTheCodePageCannotHold) {
  struct Case {
    std::string text;
    std::string refused;
  } cases[] = {
      {"Straße", ""},
      {"a\u0100b", "\u0100"},  // Ā
      {"\xE6\x97\xA5", "日"},  // a three-byte character
      {"ok\xF0\x9F\x98\x80", "😀"},
      {"\x80", "\\x80"},      // not UTF-8
      {"\xC3", "\\xC3"},      // cut inside a character
      {"\xC0\xAF", "\\xC0"},  // overlong form of "/"
      {"\u0080", "\u0080"},   // a control without a byte of its own
  };
  // An empty refused means success. Otherwise it holds only the first offending piece: the whole
  // character if the text is valid UTF-8 there, or a single byte as \xNN if not, so C0 AF reports
  // just \xC0.
  for (const Case& c : cases) {
    const Windows1252Text encoded = EncodeWindows1252(c.text);
    EXPECT_EQ(encoded.refused, c.refused) << c.text;
  }
  EXPECT_EQ(EncodeWindows1252("Straße").bytes,
            "Stra\xDF"
            "e");
}

}  // namespace
}  // namespace tk6200
