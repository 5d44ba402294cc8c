#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "profiles/ProfileFiles.h"
#include "support/TempDir.h"

namespace tk6200::cli {
namespace {

using test::Outcome;
using test::Tk6200;

// The default record with the given name, as stored.
std::vector<uint8_t> DefaultBytes(const std::string& name) {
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
  std::vector<uint8_t> odd = DefaultBytes("ABCDEFGHIJ");  // no zero in the name field
  odd[10] = 0;                                            // trigger count without an entry
  odd[16] = 1;                                            // Auto
  odd[17] = 11;                                           // index 11 at 32 kHz
  odd[18] = 2;    // below the first index of 32 kHz: no entry
  odd[24] = 0;    // 32 kHz
  odd[28] = 1;    // HET
  odd[31] = 255;  // no selection when saved
  test::WriteBytes(path, Concat({DefaultBytes("BAT1"), DefaultBytes(""), odd}));

  const Outcome run = Tk6200({"profile", "show", path});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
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

  run = Tk6200({"profile", "add", path, "--name", "TOOLONGNAME"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(test::ReadBytes(path), Concat({DefaultBytes("FIRST"), DefaultBytes("TOOLONGN")}));
}

TEST_F(ProfileCommandsTest, AddTakesLabelsTrimmedLabelsAndCodes) {
  const std::string path = File("set.kvprof");
  const Outcome run = Tk6200({"profile",   "add",
                              path,        "--name",
                              "B",         "--recording-mode",
                              "Auto",      "--sampling-frequency",
                              "32kHz",     "--pre-trigger",
                              "2 s",       "--post-trigger",
                              "  10 s",    "--time-expansion",
                              "x 1",       "--replay-mode",
                              "1",         "--save-mode",
                              "Prompt",    "--trigger-source",
                              "hf",        "--hp-filter",
                              "On",        "--led-intensity",
                              "LED Int 7", "--trigger-count",
                              "9",         "--pulse-time",
                              "0",         "--window-time",
                              "5",         "--file-spacing-time",
                              "3"});
  ASSERT_EQ(run.code, 0) << run.err;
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

TEST_F(ProfileCommandsTest, AddWithOnlyAFrequencyKeepsTheDefaultTriggers) {
  const std::string path = File("set.kvprof");
  const Outcome run =
      Tk6200({"profile", "add", path, "--name", "F", "--sampling-frequency", "768 kHz"});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<uint8_t> bytes = test::ReadBytes(path);
  ASSERT_EQ(bytes.size(), 32u);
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
  const Case cases[] = {
      {"pre below first index",
       {"--pre-trigger", "2"},
       "Pre trigger time not consistent with sampling frequency!"},
      {"post below first index at 32 kHz",
       {"--sampling-frequency", "0", "--post-trigger", "5"},
       "Post trigger time not consistent with sampling frequency!"},
      {"both off",
       {"--pre-trigger", "Off", "--post-trigger", "off"},
       "Post trigger time and Pre trigger time may not both be OFF!"},
      {"empty name", {"--name", ""}, "Please enter a name for the profile!"},
      {"time not listed at the frequency",
       {"--sampling-frequency", "32 kHz", "--pre-trigger", "0.4 s"},
       "Unknown value '0.4 s' for --pre-trigger (Pre-trigger time) at 32 kHz! Valid values: "
       "Off (0), 2 s (6), 4 s (7), 6 s (8), 10 s (9), 20 s (10), 31 s (11), 51 s (12)."},
      {"manual is post only",
       {"--pre-trigger", "Man"},
       "Unknown value 'Man' for --pre-trigger (Pre-trigger time) at 300 kHz! Valid values: "
       "Off (0), 0.4 s (3), 0.7 s (4), 1 s (5), 2 s (6), 3 s (7), 5 s (8), 10 s (9), 20 s (10), "
       "30 s (11), 50 s (12)."},
      {"code outside the list",
       {"--time-expansion", "10"},
       "Unknown value '10' for --time-expansion (Time expansion)! Valid values: x 1 (0), x 2 (1), "
       "x 3 (2), x 5 (3), x 10 (4), x 20 (5), x 30 (6)."},
      {"unknown frequency",
       {"--sampling-frequency", "1 MHz"},
       "Unknown value '1 MHz' for --sampling-frequency (Sampling frequency)! Valid values: "
       "32 kHz (0), 44.1 kHz (1), 48 kHz (2), 96 kHz (3), 100 kHz (4), 192 kHz (5), 200 kHz (6), "
       "250 kHz (7), 300 kHz (8), 384 kHz (9), 400 kHz (10), 500 kHz (11), 750 kHz (12), "
       "768 kHz (13)."},
      {"trigger count zero",
       {"--trigger-count", "0"},
       "Unknown value '0' for --trigger-count (Trigger count - T)! Valid values: 1 (1), 2 (2), "
       "3 (3), 4 (4), 5 (5), 6 (6), 7 (7), 8 (8), 9 (9)."},
  };
  const std::string path = File("set.kvprof");
  test::WriteBytes(path, DefaultBytes("KEEP"));
  for (const Case& c : cases) {
    std::vector<std::string> args{"profile", "add", path};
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
  ASSERT_EQ(ten.size(), 320u);

  const Outcome run = Tk6200({"profile", "add", path, "--name", "P10"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "The profile file " + path + " already holds 10 profiles!\n");
  EXPECT_EQ(test::ReadBytes(path), ten);

  ASSERT_EQ(Tk6200({"profile", "remove", path, "P3"}).code, 0);
  EXPECT_EQ(Tk6200({"profile", "add", path, "--name", "P10"}).code, 0);
}

TEST_F(ProfileCommandsTest, AddToACollectionOfWrongLengthIsRefused) {
  const std::string path = File("bad.kvprof");
  test::WriteBytes(path, std::vector<uint8_t>(100, 'x'));
  const Outcome run = Tk6200({"profile", "add", path, "--name", "NEW"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "Unable to read file " + path + " - wrong format!\n");
  EXPECT_EQ(test::ReadBytes(path), std::vector<uint8_t>(100, 'x'));
}

TEST_F(ProfileCommandsTest, AddReportsAFailedWrite) {
  const std::string path = File("no-folder/set.kvprof");
  const Outcome run = Tk6200({"profile", "add", path, "--name", "NEW"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "Can not write to file " + path + " !\n");
  EXPECT_EQ(run.out, "");
}

TEST_F(ProfileCommandsTest, RemoveTakesTheFirstProfileOfThatName) {
  const std::string path = File("set.kvprof");
  std::vector<uint8_t> secondTwin = DefaultBytes("TWIN");
  secondTwin[31] = 7;
  test::WriteBytes(path, Concat({DefaultBytes("A"), DefaultBytes("TWIN"), secondTwin}));

  Outcome run = Tk6200({"profile", "remove", path, "TWIN"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(test::ReadBytes(path), Concat({DefaultBytes("A"), secondTwin}));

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
  test::WriteBytes(bad, std::vector<uint8_t>(16, 'A'));
  run = Tk6200({"profile", "remove", bad, "A"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "Unable to read file " + bad + " - wrong format!\n");
}

TEST_F(ProfileCommandsTest, EverySubcommandHasHelp) {
  for (const char* sub : {"show", "add", "remove"}) {
    const Outcome run = Tk6200({"profile", sub, "--help"});
    EXPECT_EQ(run.code, 0) << sub;
    EXPECT_NE(run.out.find("Usage:"), std::string::npos) << sub;
  }
  EXPECT_NE(Tk6200({"profile", "add", "--help"}).out.find("--file-spacing-time"),
            std::string::npos);
}

}  // namespace
}  // namespace tk6200::cli
