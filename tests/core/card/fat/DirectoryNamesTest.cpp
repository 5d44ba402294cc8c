/*
 * Checks the naming rules for FAT directory entries, from a host file name to the bytes stored on
 * the card. Host names become UTF-16, are tested for validity, and are then turned by
 * MakeStoredName into an 11-byte short field, case flags and a mark that says whether long-name
 * entries are needed. MakeStoredName learns through a callback which short fields are taken, so
 * the tests can stand in for a folder with a plain set of strings. The last tests cover the
 * long-name entries themselves and the comparison of names without regard to case.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "card/fat/DirectoryNames.h"

namespace tk6200::fat {
namespace {

// Gives all 11 bytes, blanks included and without a dot, so "A.TXT" reads "A       TXT".
std::string FieldText(const ShortField& field) {
  return std::string(field.begin(), field.end());
}

TEST(DirNames, ValidLongNames) {
  struct Case {
    std::u16string name;
    bool valid;
  };
  // A dot may lead a name but not end it, and the limit is 255 UTF-16 units, tested on both sides.
  const Case cases[] = {
      {u"PROFILE.INI", true},
      {u"Play list 1.LST", true},
      {u".hidden", true},
      {u"a+b,c;d=e[f].txt", true},
      {u"", false},
      {u".", false},
      {u"..", false},
      {u"ends with dot.", false},
      {u"ends with blank ", false},
      {u"a:b", false},
      {u"a/b", false},
      {u"a\\b", false},
      {u"what?", false},
      {u"star*", false},
      {u"pipe|", false},
      {u"quote\"", false},
      {u"<less", false},
      {u"tab\t", false},
      {std::u16string(255, u'x'), true},
      {std::u16string(256, u'x'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    EXPECT_EQ(IsValidLongName(c.name), c.valid);
  }
}

TEST(DirNames, HostNamesDecodeFromUtf8OrByteForByte) {
  EXPECT_EQ(NameToUtf16("PROFILE.INI"), u"PROFILE.INI");
  // The literal is split because the b and e of "ber" are hex digits and would join the escape.
  EXPECT_EQ(NameToUtf16("\xC3\xBC"
                        "ber.lst"),
            u"\u00FCber.lst");
  // Four UTF-8 bytes give a character above U+FFFF, which takes two UTF-16 units.
  EXPECT_EQ(NameToUtf16("\xF0\x9F\x8E\xB5.wav"), u"\U0001F3B5.wav");
  // Not UTF-8: each byte stands for itself.
  EXPECT_EQ(NameToUtf16("\xFC"
                        "ber"),
            u"\u00FCber");
  // Decoding this pair leniently would give '/', which no name may hold; it is treated as not
  // UTF-8 instead.
  EXPECT_EQ(NameToUtf16("\xC0\xAF"), u"\u00C0\u00AF");  // overlong '/'
}

TEST(DirNames, StoredNamesFollowTheWindowsRules) {
  struct Case {
    std::u16string name;
    const char* shortField;
    uint8_t caseFlags;
    bool longName;
  };
  // The flags can only say that the whole base or the whole extension is lower case. "Profile.ini"
  // fits 8.3 but mixes cases, so it keeps its plain field and still needs a long name. Where the
  // field loses something, a tail is added: "Recording list one.lst" drops its blanks, is cut to
  // RECORD and gets ~1. An unfit character becomes '_', a leading dot is dropped, and "a.b.c.txt"
  // keeps only A and TXT.
  const Case cases[] = {
      {u"PROFILE.INI", "PROFILE INI", 0, false},
      {u"profile.ini", "PROFILE INI", kLowerBaseFlag | kLowerExtFlag, false},
      {u"profile.INI", "PROFILE INI", kLowerBaseFlag, false},
      {u"README", "README     ", 0, false},
      {u"1234.LST", "1234    LST", 0, false},
      {u"Profile.ini", "PROFILE INI", 0, true},
      {u"PlayList.lst", "PLAYLISTLST", 0, true},
      {u"Recording list one.lst", "RECORD~1LST", 0, true},
      {u"LONGFILENAME.TXT", "LONGFI~1TXT", 0, true},
      {u"a.b.c.txt", "A~1     TXT", 0, true},
      {u"FILE.TEXT", "FILE~1  TEX", 0, true},
      {u".hidden", "HIDDEN~1   ", 0, true},
      {u"a+b.txt", "A_B~1   TXT", 0, true},
      {u"\u00FCber.lst", "_BER~1  LST", 0, true},
      {u"my file.wav", "MYFILE~1WAV", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    // No field is ever taken here, so each tail stays at ~1.
    auto stored = MakeStoredName(c.name, [](const ShortField&) { return false; });
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(FieldText(stored->shortField), c.shortField);
    EXPECT_EQ(stored->caseFlags, c.caseFlags);
    EXPECT_EQ(stored->needsLongName, c.longName);
  }
}

TEST(DirNames, NumericTailSkipsTakenAliasesAndShortensTheBasis) {
  std::set<std::string> taken = {"RECORD~1LST", "RECORD~2LST"};
  // Captures the set by reference, so the names added and replaced below count in the later calls.
  auto isTaken = [&](const ShortField& f) { return taken.count(FieldText(f)) != 0; };
  auto stored = MakeStoredName(u"Recording list three.lst", isTaken);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(FieldText(stored->shortField), "RECORD~3LST");

  // With ~1 to ~9 taken the tail grows to three characters, and the basis shrinks from six to five
  // to stay within eight: RECOR~10.
  for (int n = 1; n <= 9; ++n) taken.insert("RECORD~" + std::to_string(n) + "LST");
  stored = MakeStoredName(u"Recording list ten.lst", isTaken);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(FieldText(stored->shortField), "RECOR~10LST");

  // An 8.3 name whose field another file holds gets a tail and a long name.
  taken = {"ABC     TXT"};
  stored = MakeStoredName(u"abc.txt", isTaken);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(FieldText(stored->shortField), "ABC~1   TXT");
  EXPECT_TRUE(stored->needsLongName);
}

TEST(DirNames, LongNameEntriesCarryTheNameInPiecesOfThirteen) {
  std::u16string name = u"Recording list one.lst";  // 22 characters: two pieces
  ShortField field;
  std::memcpy(field.data(), "RECORD~1LST", 11);
  uint8_t checksum = ShortNameChecksum(field);
  auto entries = LongNameEntries(name, checksum);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0][0], 0x42);  // last piece first, with the end flag
  EXPECT_EQ(entries[1][0], 0x01);
  for (const auto& e : entries) {
    EXPECT_EQ(e[11], 0x0F);
    EXPECT_EQ(e[12], 0);
    EXPECT_EQ(e[13], checksum);
    EXPECT_EQ(e[26], 0);
    EXPECT_EQ(e[27], 0);
  }
  static constexpr size_t kOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  std::u16string second;
  for (size_t offset : kOffsets)
    second.push_back(static_cast<char16_t>(entries[0][offset] | (entries[0][offset + 1] << 8)));
  // Characters 14 to 22, the terminator, then padding.
  EXPECT_EQ(second.substr(0, 9), u"t one.lst");
  // The second piece holds 22 - 13 = 9 characters, so the terminator is unit 9 and three units of
  // padding follow.
  EXPECT_EQ(second[9], u'\0');
  EXPECT_EQ(second.substr(10), std::u16string(3, u'\xFFFF'));

  // Exactly 13 characters: one piece and no terminator.
  auto exact = LongNameEntries(u"ABCDEFGHIJKLM", checksum);
  ASSERT_EQ(exact.size(), 1u);
  EXPECT_EQ(exact[0][0], 0x41);
  // Byte 30 is the thirteenth and last unit, where a terminator would otherwise be.
  EXPECT_EQ(exact[0][30], 'M');
}

TEST(DirNames, CaseIsIgnoredForAsciiLettersOnly) {
  EXPECT_TRUE(EqualIgnoringCase(std::u16string(u"Profile.INI"), std::u16string(u"PROFILE.ini")));
  EXPECT_FALSE(EqualIgnoringCase(std::u16string(u"PROFILE.INI"), std::u16string(u"PROFILE.IN")));
  EXPECT_FALSE(EqualIgnoringCase(std::u16string(u"a_b"), std::u16string(u"a b")));
  ShortField a, b;
  std::memcpy(a.data(), "PROFILE INI", 11);
  std::memcpy(b.data(), "profile ini", 11);
  EXPECT_TRUE(EqualIgnoringCase(a, b));
  // The lower-case name comes back as the upper-case field. A four-letter extension or a blank in
  // the base gives no field at all.
  EXPECT_EQ(AsShortField(u"profile.ini"), a);
  EXPECT_FALSE(AsShortField(u"profile.init").has_value());
  EXPECT_FALSE(AsShortField(u"a b.txt").has_value());
}

}  // namespace
}  // namespace tk6200::fat
