/*
 * Checks how file and folder names are made from a template and the details of a recording. Check
 * returns an empty text for a usable template and Expand fills in the fields, replacing what a
 * file name cannot hold. FirstFreeName then settles clashes through a callback that says which
 * names are taken, and NightFolderName sorts raw dates into nights.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "datafiles/NameTemplate.h"

namespace tk6200 {
namespace {

// The raw date runs year, month, day, hour, minute, second in two digits each: 240501223015 is
// 2024-05-01 22:30:15. Tests change single fields of this set.
NameFields Fields() {
  NameFields f;
  f.name = "R0001.WAV";
  f.rawDate = "240501223015";
  f.prefix = "P";
  f.suffix = "S";
  f.site = "Oder meadow";
  f.label = "FIELD1";
  f.serial = "A649-F0E0";
  return f;
}

// Percent codes count only inside {date:...}. In the last row 100%% outside keeps both signs,
// while %%%d inside becomes % and the day, 01.
TEST(NameTemplate, FieldsExpand) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"{name}", "R0001.WAV"},
      {"{date:%Y%m%d_%H%M%S}_{name}", "20240501_223015_R0001.WAV"},
      {"{date}", "20240501_223015.WAV"},  // no extension named: the original's is kept
      {"{date:%y-%m-%d %H.%M.%S}{ext}", "24-05-01 22.30.15.WAV"},
      {"{prefix}{base}{suffix}{ext}", "PR0001S.WAV"},
      {"{site}_{label}_{serial}_{name}", "Oder meadow_FIELD1_A649-F0E0_R0001.WAV"},
      {"100%%_{date:%%%d}", "100%%_%01.WAV"},  // literal text stays as written
  };
  for (const Case& c : cases) {
    NameTemplate t{c.text};
    EXPECT_EQ(t.Check(), "") << c.text;
    EXPECT_EQ(t.Expand(Fields()), c.expected) << c.text;
  }
}

TEST(NameTemplate, ColonDateFormAndMissingDate) {
  NameFields f = Fields();
  f.rawDate = "240501 07:08:09";
  EXPECT_EQ(NameTemplate{"{date}_{name}"}.Expand(f), "20240501_070809_R0001.WAV");
  f.rawDate = "";
  EXPECT_EQ(NameTemplate{"{date}_{name}"}.Expand(f), "undated_R0001.WAV");
  f.rawDate = "99x";
  EXPECT_EQ(NameTemplate{"{date}_{name}"}.Expand(f), "undated_R0001.WAV");
}

// The separators are refused inside a date form as well, and a form is refused on {name}.
TEST(NameTemplate, BadTemplatesAreRefused) {
  for (const char* text : {"a/{name}", "a\\{name}", "{name}:x", "{nope}", "{name", "x?{name}",
                           "{name:%Y}", "{date:%Y/%m}", ""})
    EXPECT_NE(NameTemplate{text}.Check(), "") << text;
}

// Texts from the card (names, labels) never lead out of the folder nor make a name that
// Windows refuses.
TEST(NameTemplate, FieldTextsAreMadeSafe) {
  NameFields f = Fields();
  struct Case {
    const char* name;
    const char* label;
    const char* expected;
  } cases[] = {
      {"../../etc/passwd", "L", "L_.._.._etc_passwd"},
      {"a<b>c:d\"e|f?g*h.WAV", "L", "L_a_b_c_d_e_f_g_h.WAV"},
      {"..", "", "_"},
      {"CON", "", "_CON"},
      {"x\tname.WAV", "", "_x_name.WAV"},
  };
  for (const Case& c : cases) {
    f.name = c.name;
    f.label = c.label;
    const std::string name = NameTemplate{"{label}_{name}"}.Expand(f);
    EXPECT_EQ(name, c.expected) << c.name;
    EXPECT_TRUE(IsSafeFileName(name)) << name;
  }
  // Without the underscore of the template the field itself starts the name, so the one in front
  // of aux.wav comes from Expand.
  f.label = "";
  f.name = "..";
  EXPECT_EQ(NameTemplate{"{name}"}.Expand(f), "_");
  f.name = "aux.wav";
  EXPECT_EQ(NameTemplate{"{name}"}.Expand(f), "_aux.wav");
}

// A device name is refused in any letter case and with an extension, even with a blank before the
// dot. COM10 and CONSOLE merely begin like one and pass.
TEST(NameTemplate, SafeNames) {
  for (const char* name : {"R0001.WAV", "Long name recording.wav", "..x", "CONSOLE.WAV", "COM10"})
    EXPECT_TRUE(IsSafeFileName(name)) << name;
  for (const char* name : {"", ".", "..", "a/b", "a\\b", "a:b", "x.", "x ", "nul", "NUL.txt",
                           "com1.wav", "LPT9", "Con .txt", "a\x01"})
    EXPECT_FALSE(IsSafeFileName(name)) << name;
}

// The number goes before the extension and starts at 2. When every name is taken the search must
// end without a value instead of running on.
TEST(NameTemplate, NamesThatMeetGetNumbers) {
  std::set<std::string> taken{"R1.WAV", "R1-2.WAV"};
  auto isTaken = [&](const std::string& n) { return taken.count(n) != 0; };
  EXPECT_EQ(FirstFreeName("R1.WAV", isTaken), "R1-3.WAV");
  EXPECT_EQ(FirstFreeName("R2.WAV", isTaken), "R2.WAV");
  EXPECT_EQ(FirstFreeName("noext", [](const std::string& n) { return n == "noext"; }), "noext-2");
  EXPECT_FALSE(FirstFreeName("x", [](const std::string&) { return true; }).has_value());
}

// A time before 12:00:00 belongs to the day before, so 115959 on May 2 gives May 1 and 120000
// gives May 2. Month 13 and February 31 give no night.
TEST(NameTemplate, NightRunsFromNoonToNoon) {
  struct Case {
    const char* raw;
    const char* night;
  } cases[] = {
      {"240501223000", "2024-05-01"},
      {"240502031500", "2024-05-01"},
      {"240502115959", "2024-05-01"},
      {"240502120000", "2024-05-02"},
      {"240301 02:00:00", "2024-02-29"},  // leap day
      {"250101000000", "2024-12-31"},     // over the year's end
      {"240501", "2024-04-30"},           // no time: midnight
      {"", "undated"},
      {"241301120000", "undated"},
      {"240231120000", "undated"},
  };
  for (const Case& c : cases) EXPECT_EQ(NightFolderName(c.raw), c.night) << c.raw;
}

}  // namespace
}  // namespace tk6200
