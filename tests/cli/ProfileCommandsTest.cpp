/*
 * Tests the profile subcommands show, add, set and remove against files of 32-byte records.
 * DefaultBytes builds the record that add starts from; a test changes single bytes of it and
 * compares the result with the file or with the printed text. A .kvprof file is a collection of up
 * to ten records, while a .kvspro file counts as one profile, its first record. Most settings are
 * stored as codes into lists of values, and the lists for the trigger times depend on the sampling
 * frequency, so those bytes mean something only together with byte 24. Refused commands must leave
 * an existing file byte for byte as it was.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "profiles/ProfileFiles.h"
#include "support/SystemFixtures.h"
#include "support/TempDir.h"

namespace tk6200::cli {
namespace {

using test::Outcome;
using test::Tk6200;

// The default record with the given name, as stored.
std::vector<uint8_t> DefaultBytes(const std::string& name) {
  // The name takes bytes 0 to 9, so a longer one would overwrite the settings that start at byte
  // 10. The settings are mostly codes: byte 24 is 8, the ninth frequency in the list (300 kHz),
  // byte 18 is 13 (post-trigger Man) and byte 19 is 4 (x 10). The name is expected in
  // Windows-1252, one byte per character.
  std::vector<uint8_t> bytes = {0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0x01,
                                0x01, 0x01, 0x01, 0x20, 0x00, 0x00, 0x00, 0x0D, 0x04, 0x00, 0x00,
                                0x00, 0x00, 0x08, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x03};
  std::copy(name.begin(), name.end(), bytes.begin());
  return bytes;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class ProfileCommandsTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return dir_.File(name); }
  test::TempDir dir_;
};

// What show prints for DefaultBytes after the name line. The lines do not follow the order of the
// bytes: the trigger count, byte 10, comes near the end.
constexpr const char* kDefaultShown =
    "Recording mode: Man\n"
    "Pre-trigger time: Off\n"
    "Post-trigger time: Man\n"
    "Time expansion: x 10\n"
    "Replay mode: Man\n"
    "Sampling frequency: 300 kHz\n"
    "Save mode: Auto\n"
    "Trigger source: Ext\n"
    "HP filter: Off\n"
    "LED intensity: LED Int 3\n"
    "Trigger count - T: 1\n"
    "Pulse time - P: 1\n"
    "Window time W: 1\n"
    "File spacing time: 1\n";

TEST_F(ProfileCommandsTest, ShowListsEveryProfileOfACollection) {
  const std::string path = File("set.kvprof");
  // A name that fills all ten bytes has no closing zero, so the reader must stop at the end of the
  // field and not run on into byte 10.
  std::vector<uint8_t> odd = DefaultBytes("ABCDEFGHIJ");  // no zero in the name field
  odd[10] = 0;                                            // trigger count without an entry
  odd[16] = 1;                                            // Auto
  odd[17] = 11;                                           // index 11 at 32 kHz
  odd[18] = 2;    // below the first index of 32 kHz: no entry
  odd[24] = 0;    // 32 kHz
  odd[28] = 1;    // HET
  odd[31] = 255;  // no selection when saved
  // The record without a name in the middle is left out of the output, together with the blank
  // line that separates two profiles.
  test::WriteBytes(path, Concat({DefaultBytes("BAT1"), DefaultBytes(""), odd}));

  const Outcome run = Tk6200({"profile", "show", path});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
  // Codes without an entry in their list are printed as numbers and do not make the command fail.
  // The same trigger code reads differently at another frequency: 11 is 31 s at 32 kHz but 30 s at
  // 300 kHz.
  EXPECT_EQ(run.out, std::string("Name: BAT1\n") + kDefaultShown +
                         "\n"
                         "Name: ABCDEFGHIJ\n"
                         "Recording mode: Auto\n"
                         "Pre-trigger time: 31 s\n"
                         "Post-trigger time: (code 2)\n"
                         "Time expansion: x 10\n"
                         "Replay mode: Man\n"
                         "Sampling frequency: 32 kHz\n"
                         "Save mode: Auto\n"
                         "Trigger source: HET\n"
                         "HP filter: Off\n"
                         "LED intensity: (code 255)\n"
                         "Trigger count - T: (code 0)\n"
                         "Pulse time - P: 1\n"
                         "Window time W: 1\n"
                         "File spacing time: 1\n");
}

TEST_F(ProfileCommandsTest, ShowReadsSingleProfileFilesByTheirExtension) {
  for (const std::string name : {"one.kvspro", "ONE.KVSPRO"}) {
    const std::string path = File(name);
    // Two records: a single-profile file shows only the first, even without a name.
    test::WriteBytes(path, Concat({DefaultBytes(""), DefaultBytes("SECOND")}));
    const Outcome run = Tk6200({"profile", "show", path});
    EXPECT_EQ(run.code, 0) << name;
    EXPECT_EQ(run.out, std::string("Name: \n") + kDefaultShown) << name;
  }
}

TEST_F(ProfileCommandsTest, ShowOfAnEmptyCollectionPrintsNothing) {
  const std::string path = File("empty.kvprof");
  // A collection may hold no profile at all, while a single-profile file of zero bytes is refused
  // in the next test.
  test::WriteBytes(path, {});
  const Outcome run = Tk6200({"profile", "show", path});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

TEST_F(ProfileCommandsTest, ShowRefusalsGoToStandardError) {
  struct Case {
    const char* name;
    std::size_t length;   // SIZE_MAX: no file
    const char* message;  // after the path
  };
  // 33 bytes are one record and one byte, and 352 bytes are eleven whole records, one more than a
  // collection may hold. A .kvspro file of 40 bytes fails because it does not end on a record
  // boundary; 64 bytes are accepted in the test above.
  const Case cases[] = {
      {"bad.kvprof", 33, " - wrong format!"}, {"big.kvprof", 352, " - wrong format!"},
      {"bad.kvspro", 40, " - wrong format!"}, {"empty.kvspro", 0, " - wrong format!"},
      {"none.kvprof", SIZE_MAX, " !"},        {"none.kvspro", SIZE_MAX, " !"},
  };
  for (const Case& c : cases) {
    const std::string path = File(c.name);
    if (c.length != SIZE_MAX) test::WriteBytes(path, std::vector<uint8_t>(c.length, 'A'));
    const Outcome run = Tk6200({"profile", "show", path});
    EXPECT_EQ(run.code, 1) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    const std::string expected = c.length == SIZE_MAX
                                     ? "Can not read file " + path + " !\n"
                                     : "Unable to read file " + path + " - wrong format!\n";
    EXPECT_EQ(run.err, expected) << c.name;
  }
}

TEST_F(ProfileCommandsTest, AddCreatesTheFileFromTheDefaultsAndAppends) {
  const std::string path = File("set.kvprof");
  Outcome run = Tk6200({"profile", "add", path, "--name", "FIRST"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(test::ReadBytes(path), DefaultBytes("FIRST"));

  // Add cuts a long name to eight characters without an error, although the field has ten bytes
  // and show prints all ten when they are used.
  run = Tk6200({"profile", "add", path, "--name", "TOOLONGNAME"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(test::ReadBytes(path), Concat({DefaultBytes("FIRST"), DefaultBytes("TOOLONGN")}));
}

// Options take what `profile show` prints, case and blanks ignored, the unit optional.
TEST_F(ProfileCommandsTest, AddTakesTheValuesShowPrints) {
  const std::string path = File("set.kvprof");
  // The values are typed in different ways on purpose: "32" without its unit, "  10 " with blanks
  // around it, "auto" and "hf" in lower case, and "7" for "LED Int 7".
  const Outcome run = Tk6200({"profile", "add",
                              path,      "--name",
                              "B",       "--recording-mode",
                              "Auto",    "--sampling-frequency",
                              "32",      "--pre-trigger",
                              "2 s",     "--post-trigger",
                              "  10 ",   "--time-expansion",
                              "1",       "--replay-mode",
                              "auto",    "--save-mode",
                              "Prompt",  "--trigger-source",
                              "hf",      "--hp-filter",
                              "On",      "--led-intensity",
                              "7",       "--trigger-count",
                              "9",       "--pulse-time",
                              "0",       "--window-time",
                              "5",       "--file-spacing-time",
                              "3"});
  ASSERT_EQ(run.code, 0) << run.err;
  // The order below is that of the options, not of the bytes. At 32 kHz the shortest trigger time
  // is 2 s with code 6, so codes 1 to 5 have no entry there; Off stays code 0.
  std::vector<uint8_t> expected = DefaultBytes("B");
  expected[16] = 1;  // Auto
  expected[24] = 0;  // 32 kHz
  expected[17] = 6;  // 2 s at 32 kHz
  expected[18] = 9;  // 10 s
  expected[19] = 0;  // x 1
  expected[20] = 1;  // replay Auto
  expected[25] = 2;  // Prompt
  expected[28] = 0;  // HF
  expected[29] = 1;  // On
  expected[31] = 7;
  expected[10] = 9;
  expected[11] = 0;
  expected[12] = 5;
  expected[13] = 3;
  EXPECT_EQ(test::ReadBytes(path), expected);
}

// "x 5" and "10 s", not the codes 5 (x 20) and 10 (20 s); the profile is shown as stored.
TEST_F(ProfileCommandsTest, AddStoresTheMeantValuesAndShowsThem) {
  const std::string path = File("set.kvprof");
  // A typed number is looked up among the shown values and never taken as a code. "5" finds x 5,
  // the fourth entry of 1, 2, 3, 5, 10, 20, 30, hence code 3; "10" finds 10 s, which is code 9.
  const Outcome run = Tk6200(
      {"profile", "add", path, "--name", "A", "--time-expansion", "5", "--pre-trigger", "10"});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<uint8_t> bytes = test::ReadBytes(path);
  ASSERT_EQ(bytes.size(), 32u);
  EXPECT_EQ(bytes[19], 3);
  EXPECT_EQ(bytes[17], 9);
  EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1),
            "Added profile 'A' to " + path + " (1 of 10)\n");
  // The search text starts with a line break, so only a whole line that begins with the title
  // matches.
  EXPECT_NE(run.out.find("\nTime expansion: x 5\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nPre-trigger time: 10 s\n"), std::string::npos) << run.out;
}

// At 100 kHz two trigger times both show "3 s": the exact seconds choose between them.
TEST_F(ProfileCommandsTest, TriggerTimesThatReadAlikeTakeTheExactSeconds) {
  const std::string path = File("set.kvprof");
  // 2.62 s and 3.28 s both round to 3 s. A bare "3" could mean either, so it is refused, and the
  // list of valid values adds the exact seconds to these two only.
  Outcome run = Tk6200({"profile", "add", path, "--name", "A", "--sampling-frequency", "100 kHz",
                        "--pre-trigger", "3"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err,
            "Unknown value '3' for --pre-trigger (Pre-trigger time) at 100 kHz! Valid values: "
            "Off, 1 s, 3 s (2.62 s), 3 s (3.28 s), 5 s, 10 s, 20 s, 30 s, 50 s.\n");
  EXPECT_FALSE(std::filesystem::exists(path));
  // Both passes write to the same file, and the typed text also serves as the profile name.
  for (const auto& [typed, code] : {std::pair{"2.62", 6}, std::pair{"3.28 s", 7}}) {
    run = Tk6200({"profile", "add", path, "--name", typed, "--sampling-frequency", "100",
                  "--pre-trigger", typed});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<uint8_t> bytes = test::ReadBytes(path);
    // Add appends, so the new record is the last one. Its pre-trigger byte is at 32 - 32 + 17 = 17
    // after the first pass and at 64 - 32 + 17 = 49 after the second.
    EXPECT_EQ(bytes[bytes.size() - kProfileRecSize + 17], code) << typed;
  }
}

TEST_F(ProfileCommandsTest, AddWithOnlyAFrequencyKeepsTheDefaultTriggers) {
  const std::string path = File("set.kvprof");
  const Outcome run =
      Tk6200({"profile", "add", path, "--name", "F", "--sampling-frequency", "768 kHz"});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<uint8_t> bytes = test::ReadBytes(path);
  ASSERT_EQ(bytes.size(), 32u);
  // 768 kHz is the last of the 14 frequencies, hence code 13. The 13 in byte 18 is something else:
  // the default post-trigger Man, which is listed at this frequency too, so that changing the
  // frequency alone is accepted.
  EXPECT_EQ(bytes[24], 13);
  EXPECT_EQ(bytes[17], 0);
  EXPECT_EQ(bytes[18], 13);
}

TEST_F(ProfileCommandsTest, AddRefusalsLeaveTheCollectionAlone) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string message;
  };
  // Each case breaks one rule. "0" is the code of 32 kHz but not a value that show prints. Where
  // no frequency is given, the trigger times are checked against the default of 300 kHz. Man
  // exists for the post-trigger time only. Trigger count 0 is refused, although --pulse-time takes
  // 0 in an earlier test, so the number lists do not share one range.
  const Case cases[] = {
      {"post not listed at 32 kHz",
       {"--sampling-frequency", "32", "--post-trigger", "1"},
       "Unknown value '1' for --post-trigger (Post-trigger time) at 32 kHz! Valid values: "
       "Off, 2 s, 4 s, 6 s, 10 s, 20 s, 31 s, 51 s, Man."},
      {"a code is no value",
       {"--sampling-frequency", "0"},
       "Unknown value '0' for --sampling-frequency (Sampling frequency)! Valid values: "
       "32 kHz, 44.1 kHz, 48 kHz, 96 kHz, 100 kHz, 192 kHz, 200 kHz, 250 kHz, 300 kHz, "
       "384 kHz, 400 kHz, 500 kHz, 750 kHz, 768 kHz."},
      {"name the recorder cannot store",
       {"--name", "Łukasz"},
       "A profile name can not hold the character 'Ł' (the recorder stores names in "
       "Windows-1252)!"},
      {"both off",
       {"--pre-trigger", "Off", "--post-trigger", "off"},
       "Post trigger time and Pre trigger time may not both be OFF!"},
      {"empty name", {"--name", ""}, "Please enter a name for the profile!"},
      {"time not listed at the frequency",
       {"--sampling-frequency", "32 kHz", "--pre-trigger", "0.4 s"},
       "Unknown value '0.4 s' for --pre-trigger (Pre-trigger time) at 32 kHz! Valid values: "
       "Off, 2 s, 4 s, 6 s, 10 s, 20 s, 31 s, 51 s."},
      {"manual is post only",
       {"--pre-trigger", "Man"},
       "Unknown value 'Man' for --pre-trigger (Pre-trigger time) at 300 kHz! Valid values: "
       "Off, 0.4 s, 0.7 s, 1 s, 2 s, 3 s, 5 s, 10 s, 20 s, 30 s, 50 s."},
      {"not an entry",
       {"--time-expansion", "7"},
       "Unknown value '7' for --time-expansion (Time expansion)! Valid values: x 1, x 2, x 3, "
       "x 5, x 10, x 20, x 30."},
      {"wrong unit",
       {"--time-expansion", "5 s"},
       "Unknown value '5 s' for --time-expansion (Time expansion)! Valid values: x 1, x 2, x 3, "
       "x 5, x 10, x 20, x 30."},
      {"trigger count zero",
       {"--trigger-count", "0"},
       "Unknown value '0' for --trigger-count (Trigger count - T)! Valid values: 1, 2, 3, 4, 5, "
       "6, 7, 8, 9."},
  };
  const std::string path = File("set.kvprof");
  // The file already holds a profile, so a refused add that wrote anything would show up in the
  // comparison.
  test::WriteBytes(path, DefaultBytes("KEEP"));
  for (const Case& c : cases) {
    std::vector<std::string> args{"profile", "add", path};
    // Cases about the name bring their own --name; the others get a valid one, so that they can
    // fail only for the reason they test.
    if (c.options.front() != "--name") args.insert(args.end(), {"--name", "NEW"});
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome run = Tk6200(args);
    EXPECT_EQ(run.code, 1) << c.what;
    EXPECT_EQ(run.err, c.message + "\n") << c.what;
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_EQ(test::ReadBytes(path), DefaultBytes("KEEP")) << c.what;
  }
}

TEST_F(ProfileCommandsTest, AddRefusesAnEleventhProfile) {
  const std::string path = File("set.kvprof");
  for (int i = 0; i < 10; ++i)
    ASSERT_EQ(Tk6200({"profile", "add", path, "--name", "P" + std::to_string(i)}).code, 0);
  const std::vector<uint8_t> ten = test::ReadBytes(path);
  // Ten records of 32 bytes are 320 bytes, the largest collection allowed.
  ASSERT_EQ(ten.size(), 320u);

  const Outcome run = Tk6200({"profile", "add", path, "--name", "P10"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "The profile file " + path + " already holds 10 profiles!\n");
  EXPECT_EQ(test::ReadBytes(path), ten);

  // The limit is on what the file holds now: removing one profile makes room for another.
  ASSERT_EQ(Tk6200({"profile", "remove", path, "P3"}).code, 0);
  EXPECT_EQ(Tk6200({"profile", "add", path, "--name", "P10"}).code, 0);
}

TEST_F(ProfileCommandsTest, AddToACollectionOfWrongLengthIsRefused) {
  const std::string path = File("bad.kvprof");
  // 100 bytes are three records and 4 bytes over. The command must refuse and not append to a file
  // whose records do not line up.
  test::WriteBytes(path, std::vector<uint8_t>(100, 'x'));
  const Outcome run = Tk6200({"profile", "add", path, "--name", "NEW"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "Unable to read file " + path + " - wrong format!\n");
  EXPECT_EQ(test::ReadBytes(path), std::vector<uint8_t>(100, 'x'));
}

TEST_F(ProfileCommandsTest, AddReportsAFailedWrite) {
  // As the collection does not exist yet, add begins a new one, and the error comes from the write
  // into a missing folder. Nothing goes to standard output, so no success is reported before the
  // write has worked.
  const std::string path = File("no-folder/set.kvprof");
  const Outcome run = Tk6200({"profile", "add", path, "--name", "NEW"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "Can not write to file " + path + " !\n");
  EXPECT_EQ(run.out, "");
}

// A play list or single-profile file is no collection; a file that is there but cannot
// be read is never replaced.
TEST_F(ProfileCommandsTest, AddRefusesFilesOfOtherKinds) {
  const std::string list = File("PLAY.LST");
  // 64 bytes are also four play-list entries, so the contents pass as a collection by length and
  // only the extension tells the two kinds apart.
  const std::vector<uint8_t> entries(64, 'n');  // two records long
  test::WriteBytes(list, entries);
  const std::string single = File("one.KVSPRO");
  // This is a complete, valid record. Add refuses it because a second profile has no place in a
  // single-profile file; set does accept such a file.
  test::WriteBytes(single, DefaultBytes("ONE"));
  SKIP_WITHOUT_FIFOS_AND_LINKS();
  ASSERT_EQ(::mkfifo(File("pipe.kvprof").c_str(), 0600), 0);
  std::filesystem::create_directory(File("folder.kvprof"));
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {list, "File " + list + " is a play list, not a profile collection!"},
      {single, "File " + single + " holds a single profile, not a profile collection!"},
      {File("pipe.kvprof"), "Can not read file " + File("pipe.kvprof") + " !"},
      {File("folder.kvprof"), "Can not read file " + File("folder.kvprof") + " !"},
  };
  for (const auto& c : cases) {
    const Outcome run = Tk6200({"profile", "add", c.path, "--name", "NEW"});
    EXPECT_EQ(run.code, 1) << c.path;
    EXPECT_EQ(run.err, c.message + "\n");
  }
  EXPECT_EQ(test::ReadBytes(list), entries);
  EXPECT_EQ(test::ReadBytes(single), DefaultBytes("ONE"));
}

// Names are Windows-1252 bytes in the file and UTF-8 on the terminal.
TEST_F(ProfileCommandsTest, NamesInTheRecordersCodePage) {
  const std::string path = File("set.kvprof");
  ASSERT_EQ(Tk6200({"profile", "add", path, "--name", "Müller"}).code, 0);
  ASSERT_EQ(Tk6200({"profile", "add", path, "--name", "ÄÖÜäöüßé12"}).code, 0);
  // The name is cut to eight characters as the recorder stores them, one byte each. The eight
  // letters that remain take 16 bytes in UTF-8, so cutting the typed text at eight bytes would
  // have kept only four of them.
  EXPECT_EQ(test::ReadBytes(path),
            Concat({DefaultBytes("M\xFCller"), DefaultBytes("\xC4\xD6\xDC\xE4\xF6\xFC\xDF\xE9")}));
  const Outcome shown = Tk6200({"profile", "show", path});
  EXPECT_NE(shown.out.find("Name: Müller\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("Name: ÄÖÜäöüßé\n"), std::string::npos) << shown.out;
  ASSERT_EQ(Tk6200({"profile", "remove", path, "Müller"}).code, 0);
  EXPECT_EQ(test::ReadBytes(path), DefaultBytes("\xC4\xD6\xDC\xE4\xF6\xFC\xDF\xE9"));
}

TEST_F(ProfileCommandsTest, SetChangesOneProfileInPlace) {
  const std::string path = File("set.kvprof");
  std::vector<uint8_t> middle = DefaultBytes("MID");
  // No option sets bytes 14 and 22. Odd values in them show that set changes the record it has
  // read and does not build a new one from the defaults.
  middle[14] = 0x55;  // the recorder's own bytes stay
  middle[22] = 0x66;
  test::WriteBytes(path, Concat({DefaultBytes("A"), middle, DefaultBytes("Z")}));

  // The new frequency applies to the trigger time given in the same command: 0.3 s is listed at
  // 500 kHz, as code 2, but not at the 300 kHz stored before.
  Outcome run = Tk6200({"profile", "set", path, "MID", "--led-intensity", "7",
                        "--sampling-frequency", "500", "--pre-trigger", "0.3"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), "Changed profile 'MID' in " + path + "\n");
  EXPECT_NE(run.out.find("\nLED intensity: LED Int 7\n"), std::string::npos) << run.out;
  // Only three bytes may differ. 7 is LED Int 7 and 11 is the code of 500 kHz. The neighbours A
  // and Z must stay the same, in the same places.
  middle[31] = 7;
  middle[24] = 11;
  middle[17] = 2;
  EXPECT_EQ(test::ReadBytes(path), Concat({DefaultBytes("A"), middle, DefaultBytes("Z")}));

  run = Tk6200({"profile", "set", path, "MID", "--name", "NEU"});
  ASSERT_EQ(run.code, 0) << run.err;
  // The old and the new name both have three letters, so copying three bytes gives the whole
  // expected field.
  std::copy_n("NEU", 3, middle.begin());
  EXPECT_EQ(test::ReadBytes(path), Concat({DefaultBytes("A"), middle, DefaultBytes("Z")}));
}

TEST_F(ProfileCommandsTest, SetRefusalsLeaveTheFileAlone) {
  const std::string path = File("set.kvprof");
  std::vector<uint8_t> record = DefaultBytes("P");
  // Code 3 is valid as stored. Changing only the frequency to 32 kHz leaves it without an entry,
  // so set refuses the whole change instead of storing a trigger time that means nothing. The
  // post-trigger time Man is listed at both frequencies, so only the pre-trigger time is reported.
  record[17] = 3;  // 0.4 s, listed at 300 kHz but not at 32 kHz
  test::WriteBytes(path, record);
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"NOBODY", "--led-intensity", "1"}, "No profile named 'NOBODY' in " + path + "!"},
      {{"P", "--sampling-frequency", "32"}, "A Pre trigger time must be selected!"},
      {{"P", "--led-intensity", "9"},
       "Unknown value '9' for --led-intensity (LED intensity)! Valid values: LED Int 0, "
       "LED Int 1, LED Int 2, LED Int 3, LED Int 4, LED Int 5, LED Int 6, LED Int 7."},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"profile", "set", path};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome run = Tk6200(args);
    EXPECT_EQ(run.code, 1) << c.message;
    EXPECT_EQ(run.err, c.message + "\n");
    EXPECT_EQ(test::ReadBytes(path), record);
  }
}

// Only the first record of a single-profile file is its profile; the rest stays.
TEST_F(ProfileCommandsTest, SetChangesASingleProfileFile) {
  const std::string path = File("one.kvspro");
  test::WriteBytes(path, Concat({DefaultBytes("ONE"), DefaultBytes("TWO")}));
  ASSERT_EQ(Tk6200({"profile", "set", path, "ONE", "--hp-filter", "on"}).code, 0);
  std::vector<uint8_t> expected = DefaultBytes("ONE");
  // Byte 29 is the HP filter, with 1 for On. The second record is never shown for such a file, yet
  // it has to be written back.
  expected[29] = 1;
  EXPECT_EQ(test::ReadBytes(path), Concat({expected, DefaultBytes("TWO")}));
}

TEST_F(ProfileCommandsTest, RemoveTakesTheFirstProfileOfThatName) {
  const std::string path = File("set.kvprof");
  std::vector<uint8_t> secondTwin = DefaultBytes("TWIN");
  // The LED byte makes the two profiles of the same name different, so the comparison shows which
  // of them was removed.
  secondTwin[31] = 7;
  test::WriteBytes(path, Concat({DefaultBytes("A"), DefaultBytes("TWIN"), secondTwin}));

  Outcome run = Tk6200({"profile", "remove", path, "TWIN"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(test::ReadBytes(path), Concat({DefaultBytes("A"), secondTwin}));

  // An unknown name is an error, not a silent success, and the file keeps its two records.
  run = Tk6200({"profile", "remove", path, "NOBODY"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "No profile named 'NOBODY' in " + path + "!\n");
  EXPECT_EQ(test::ReadBytes(path), Concat({DefaultBytes("A"), secondTwin}));
}

TEST_F(ProfileCommandsTest, RemoveNeedsAReadableCollection) {
  const std::string missing = File("none.kvprof");
  Outcome run = Tk6200({"profile", "remove", missing, "A"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "Can not read file " + missing + " !\n");
  EXPECT_FALSE(std::filesystem::exists(missing));

  const std::string bad = File("bad.kvprof");
  // 16 bytes are half a record. The length is checked before the name is looked up, so the message
  // is about the format and not about a missing profile.
  test::WriteBytes(bad, std::vector<uint8_t>(16, 'A'));
  run = Tk6200({"profile", "remove", bad, "A"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "Unable to read file " + bad + " - wrong format!\n");
}

TEST_F(ProfileCommandsTest, EverySubcommandHasHelp) {
  for (const char* sub : {"show", "add", "set", "remove"}) {
    const Outcome run = Tk6200({"profile", sub, "--help"});
    EXPECT_EQ(run.code, 0) << sub;
    EXPECT_NE(run.out.find("Usage:"), std::string::npos) << sub;
  }
  // The last option of the long list stands in for the others: if it is in the help text, the add
  // options are described there and not only the usage line.
  EXPECT_NE(Tk6200({"profile", "add", "--help"}).out.find("--file-spacing-time"),
            std::string::npos);
}

}  // namespace
}  // namespace tk6200::cli
