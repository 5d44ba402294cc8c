/*
 * Drives the info, list, rename and clean commands in process and checks exit codes, both output
 * streams and the files left on disk. Recordings are built in a temporary folder: Fields sets the
 * texts a test cares about, MakeRecording turns them into bytes, and RecordingFolder offers a
 * ready mix of recordings and other files. Much of the expected output is compared as whole
 * strings, so a changed message, separator or line ending fails here. Refusal tests also look at
 * the files themselves, to show that sources and existing targets keep their bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "CliRunner.h"
#include "core/datafiles/RecordingFixture.h"
#include "datafiles/PathText.h"
#include "support/SystemFixtures.h"
#include "support/TempDir.h"

namespace tk6200::cli {
namespace {

using test::BlockFields;
using test::MakeRecording;
using test::ReadBytes;
using test::ReadText;
using test::TempDir;
using test::WriteBytes;
namespace fs = std::filesystem;

using test::Outcome;
using test::Tk6200;

// Sets three texts and leaves the rest at the BlockFields defaults, which is where the GPS time
// 12:34:56 and the position N 52 31.456, E 013 24.123 in the expected outputs come from.
BlockFields Fields(const std::string& name, const std::string& date,
                   const std::string& firmware = test::kTk6200Id) {
  BlockFields f;
  f.recorderName = name;
  f.date = date;
  f.firmware = firmware;
  return f;
}

TEST(InfoCommand, PrintsTheSevenLinesAndSavesTheText) {
  TempDir dir;
  const std::string file = dir.File("REC001.WAV");
  // The date is written here with a space and colons; other tests use the closed form
  // 100315123456. Both are shown as 2010-03-15 12:34:56.
  WriteBytes(file, MakeRecording(Fields("R0001.WAV", "100315 12:34:56")));
  const std::string saved = dir.File("REC001.txt");
  Outcome r = Tk6200({"info", file, "--save", saved});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  const std::string expected = "File name:          " + file +
                               "\n"
                               "TK6200 File name:   R0001.WAV\n"
                               "TK6200 Date:        2010-03-15 12:34:56\n"
                               "GPS Time:           12:34:56\n"
                               "GPS Latitude:       N 52 31.456\n"
                               "GPS Longitude:      E 013 24.123\n"
                               "Firmware:           TK6200   V1.23 2010-02-01\n";
  EXPECT_EQ(r.out, expected);
  // The saved file differs from the terminal text: it opens with an empty line, every \n becomes
  // \r\n, and another empty line closes it.
  std::string crlf = "\r\n";
  for (char c : expected) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(ReadText(saved), crlf + "\r\n");
}

TEST(InfoCommand, RefusalsGoToStandardError) {
  TempDir dir;
  const std::string tk310 = dir.File("TK310.WAV");
  WriteBytes(tk310, MakeRecording(Fields("T1", "100315123456", test::kTk310Id)));
  const std::string good = dir.File("REC.WAV");
  WriteBytes(good, MakeRecording(Fields("R", "100315123456")));
  // The err text must match in full, while out is just the beginning of standard output, so an
  // empty out demands nothing. In the last case the folder "no" does not exist: the information is
  // printed first and the save fails afterwards, hence both texts.
  struct Case {
    std::vector<std::string> args;
    std::string err;
    std::string out;
  } cases[] = {
      {{"info", tk310}, "File '" + tk310 + "' has NOT the format of a TK6200 data file!\n", ""},
      {{"info", dir.File("none.WAV")}, "Unable to read file '" + dir.File("none.WAV") + "'!\n", ""},
      {{"info", good, "--save", dir.File("no/x.txt")},
       "Unable to create file '" + dir.File("no/x.txt") + "'!\n",
       "File name:"},
  };
  for (const auto& c : cases) {
    Outcome r = Tk6200(c.args);
    EXPECT_EQ(r.code, 1) << c.args[1];
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
  }
}

// A folder with recordings written out of name order, and files that are none.
struct RecordingFolder {
  // Must stay declared before folder, whose initializer calls dir.File. Keeping the recordings one
  // level down leaves dir itself free for exports and destinations that the listing must not see.
  TempDir dir;
  std::string folder = dir.File("rec");
  RecordingFolder() {
    fs::create_directory(folder);
    // REC3 is written before REC1, so a listing in order of creation would not pass for one sorted
    // by name.
    WriteBytes(folder + "/REC3.WAV", MakeRecording(Fields("R3", "100316010203")));
    WriteBytes(folder + "/REC1.WAV", MakeRecording(Fields("R1", "100315123456")));
    // A TK310 recording with no date: list shows it with empty time columns, although info refuses
    // that format.
    WriteBytes(folder + "/T310.WAV", MakeRecording(Fields("T1", "", test::kTk310Id)));
    // A valid wave file without the recorder's block, which list leaves out and clean refuses.
    WriteBytes(folder + "/PLAIN.WAV", test::MakeWave(test::MakeSamples(500)));
    test::WriteText(folder + "/NOTES.TXT", "notes\n");
    fs::create_directory(folder + "/sub");
    // REC0 would head the table if list went into subfolders; its absence from the expected rows
    // shows that it does not.
    WriteBytes(folder + "/sub/REC0.WAV", MakeRecording(Fields("R0", "100315123456")));
  }
};

// The last four columns are derived from the recorded texts. Latitude is 52 + 31.456 / 60 =
// 52.524267 and longitude 13 + 24.123 / 60 = 13.40205. REC1's recorded time equals its GPS time,
// which gives the offset +00:00. REC3 was recorded at 01:02:03 against the same GPS time 12:34:56,
// and its offset stays empty. T310 has no date and so neither ISO time nor offset.
TEST(ListCommand, TableSortedByName) {
  RecordingFolder fx;
  const std::string sep(1, test::kPathSeparator);
  const std::string expected =
      "File name\tRecorded date\tGPS Latitude\tGPS Longitude\tOriginal file name\tFirmware\tPath"
      "\tISO time\tUTC offset\tLatitude\tLongitude\n"
      "REC1.WAV\t2010-03-15 12:34:56\tN 52 31.456\tE 013 24.123\tR1\tTK6200   V1.23 "
      "2010-02-01\t" +
      fx.folder + sep +
      "REC1.WAV\t2010-03-15T12:34:56+00:00\t+00:00\t52.524267\t13.40205\n"
      "REC3.WAV\t2010-03-16 01:02:03\tN 52 31.456\tE 013 24.123\tR3\tTK6200   V1.23 "
      "2010-02-01\t" +
      fx.folder + sep +
      "REC3.WAV\t2010-03-16T01:02:03\t\t52.524267\t13.40205\n"
      "T310.WAV\t\tN 52 31.456\tE 013 24.123\tT1\tTK310   V1.05\t" +
      fx.folder + sep + "T310.WAV\t\t\t52.524267\t13.40205\n";
  Outcome r = Tk6200({"list", fx.folder});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, expected);
  // A file names its folder.
  EXPECT_EQ(Tk6200({"list", fx.folder + "/NOTES.TXT"}).out, expected);
}

TEST(ListCommand, ExportByExtension) {
  RecordingFolder fx;
  // The upper-case extension selects the comma form all the same. With --export the table goes to
  // the file and standard output stays empty.
  Outcome r = Tk6200({"list", fx.folder, "--export", fx.dir.File("list.CSV")});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out + r.err, "");
  std::string csv = ReadText(fx.dir.File("list.CSV"));
  // Cuts the header row at the first CRLF, the line ending of exported files.
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
            "File name,Recorded date,GPS Latitude,GPS Longitude,Original file name,Firmware,Path,"
            "ISO time,UTC offset,Latitude,Longitude");
  EXPECT_NE(csv.find("\r\nREC1.WAV,2010-03-15 12:34:56,"), std::string::npos);
  EXPECT_LT(csv.find("REC1.WAV"), csv.find("REC3.WAV"));

  r = Tk6200({"list", fx.folder, "--export", fx.dir.File("list.txt")});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(ReadText(fx.dir.File("list.txt")).find("\r\nREC1.WAV\t2010-03-15"), std::string::npos);

  // An extension that is unknown or absent is named in the message, empty in the second case. None
  // of these rows may leave a file behind, whatever its exit code.
  struct Case {
    std::string path;
    int code;
    std::string err;
  } cases[] = {
      {fx.dir.File("list.doc"), 1, "Unknown file type doc\n"},
      {fx.dir.File("list"), 1, "Unknown file type \n"},
      {fx.dir.File("list.xls"), 0, ""},
      {fx.dir.File("none/list.txt"), 1,
       "Unable to create " + fx.dir.File("none/list.txt") +
           ": No such file or directory; check the path.\n"},
  };
  for (const auto& c : cases) {
    r = Tk6200({"list", fx.folder, "--export", c.path});
    EXPECT_EQ(r.code, c.code) << c.path;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(c.path));
  }
}

TEST(RenameCommand, CopiesWithoutQuestions) {
  RecordingFolder fx;
  const std::string dest = fx.dir.File("dest");
  fs::create_directory(dest);
  // Kept in a variable because the same command line runs twice: first into an empty folder, then
  // onto its own results.
  std::vector<std::string> args = {"rename",
                                   "--to",
                                   dest,
                                   "--date",
                                   "--prefix",
                                   "Bank-",
                                   "--suffix",
                                   "-x",
                                   fx.folder + "/REC1.WAV",
                                   fx.folder + "/REC3.WAV"};
  Outcome r = Tk6200(args);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "2 files copied to " + dest + "\n");
  // The new name is prefix, date, underscore, old base name, suffix and extension. The space and
  // colons of 2010-03-15 12:34:56 turn into underscores.
  EXPECT_EQ(ReadBytes(dest + "/Bank-2010-03-15_12_34_56_REC1-x.WAV"),
            ReadBytes(fx.folder + "/REC1.WAV"));
  EXPECT_TRUE(fs::exists(dest + "/Bank-2010-03-16_01_02_03_REC3-x.WAV"));

  // Again: every target exists, each failure is told and the next file tried.
  r = Tk6200(args);
  // No standard input is supplied, yet REC3 is still tried after REC1 has failed: the question is
  // printed as part of the message and does not stop the run.
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "0 files copied to " + dest + "\n");
  const std::string in = dest + kPathSeparator;
  EXPECT_EQ(r.err, "Copy of file REC1 FAILED!\r\n" + in +
                       "Bank-2010-03-15_12_34_56_REC1-x.WAV exists already and was left as it "
                       "is.\r\nContinue copying?\n"
                       "Copy of file REC3 FAILED!\r\n" +
                       in +
                       "Bank-2010-03-16_01_02_03_REC3-x.WAV exists already and was left as it "
                       "is.\r\nContinue copying?\n");
}

// Prefix and suffix are typed text: however many "../" they hold, nothing is written
// outside the destination.
TEST(RenameCommand, PrefixOrSuffixNeverLeavesTheDestination) {
  RecordingFolder fx;
  // Two folders deep below "a", so that a prefix climbing one or two levels would still land under
  // "a", where the search at the end finds it. The longest text would climb past it, and there the
  // exit code and message are the evidence.
  const std::string dest = fx.dir.File("a/b/dest");
  fs::create_directories(dest);
  for (const char* option : {"--prefix", "--suffix"}) {
    for (const char* text : {"../", "../../other/", "../../../../../../../../../../tmp/x"}) {
      Outcome r = Tk6200({"rename", "--to", dest, option, text, fx.folder + "/REC1.WAV"});
      EXPECT_EQ(r.code, 1) << text;
      EXPECT_NE(r.err.find("holds a path separator"), std::string::npos) << r.err;
    }
  }
  // Directories are expected here; a single regular file means that a refused copy was written
  // anyway.
  for (const auto& entry : fs::recursive_directory_iterator(fx.dir.File("a")))
    EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

// Both destinations are refused before anything is copied, so there is not even a "0 files copied"
// line. The second one is the very folder that holds the source.
TEST(RenameCommand, DestinationChecks) {
  RecordingFolder fx;
  struct Case {
    std::string to;
    std::string err;
  } cases[] = {
      {fx.dir.File("none"), "Directory '" + fx.dir.File("none") + "'not found!\n"},
      {fx.folder, "Destination and source the same!\n"},
  };
  for (const auto& c : cases) {
    Outcome r = Tk6200({"rename", "--to", c.to, fx.folder + "/REC1.WAV"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

TEST(CleanCommand, DefaultTargetBesideTheSource) {
  RecordingFolder fx;
  const std::string source = fx.folder + "/REC1.WAV";
  auto before = ReadBytes(source);
  Outcome r = Tk6200({"clean", source, "--plain"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out + r.err, "");
  auto cleaned = ReadBytes(fx.folder + "/REC1_c.WAV");
  // With --plain the copy is the source less the recorder's 244-byte block, with nothing added in
  // its place.
  EXPECT_EQ(cleaned.size(), before.size() - 244);
  EXPECT_EQ(ReadBytes(source), before);

  // Naming the target changes where the copy goes but not its bytes.
  const std::string explicitTarget = fx.dir.File("out.wav");
  EXPECT_EQ(Tk6200({"clean", source, explicitTarget, "--plain"}).code, 0);
  EXPECT_EQ(ReadBytes(explicitTarget), cleaned);
}

TEST(CleanCommand, FailuresGoToStandardError) {
  RecordingFolder fx;
  const std::string plain = fx.folder + "/PLAIN.WAV";
  const std::string rec = fx.folder + "/REC1.WAV";
  // The three refusals are a source without the recorder's block, a target that is the source
  // itself, and a source that does not exist.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"clean", plain}, "File '" + plain + "' has NOT the format of a TK6200 data file!\n"},
      {{"clean", rec, rec}, "Unable to create file '" + rec + "'!\n"},
      {{"clean", fx.folder + "/none.WAV", fx.dir.File("o.WAV")},
       "Unable to read file '" + fx.folder + "/none.WAV'!\n"},
  };
  for (const auto& c : cases) {
    Outcome r = Tk6200(c.args);
    EXPECT_EQ(r.code, 1) << c.args[1];
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_FALSE(fs::exists(fx.folder + "/PLAIN_c.WAV")) << "a refused source leaves no target";
  // Cleaning a recording onto itself must fail before the target is opened for writing, or the
  // source would have been emptied by then.
  EXPECT_GT(fs::file_size(rec), 244u);
}

// "clean *.WAV" in a folder of two recordings must not overwrite the second; the source
// itself is never a target, --force or not.
TEST(CleanCommand, ExistingTargetNeedsForce) {
  RecordingFolder fx;
  const std::string rec1 = fx.folder + "/REC1.WAV";
  const std::string rec3 = fx.folder + "/REC3.WAV";
  const auto rec1Bytes = ReadBytes(rec1);
  const auto rec3Bytes = ReadBytes(rec3);
  // Without --to, the second of two paths is the target, which is how a shell wildcard can point
  // clean at a recording.
  Outcome r = Tk6200({"clean", rec1, rec3});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "File '" + rec3 + "' already exists! Use --force to replace it.\n");
  EXPECT_EQ(ReadBytes(rec3), rec3Bytes);

  // A hard link is a second path to the same file, so comparing path texts would miss it, and
  // writing to it would destroy the source. The message also differs from the one above: it does
  // not offer --force.
  fs::create_hard_link(rec1, fx.dir.File("hard.WAV"));
  for (const std::string& target : {rec1, fx.dir.File("hard.WAV")}) {
    r = Tk6200({"clean", rec1, target, "--force"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Unable to create file '" + target + "'!\n");
    EXPECT_EQ(ReadBytes(rec1), rec1Bytes);
  }

  // For a different existing file --force does work: REC3 now has REC1's size less the 244 bytes.
  r = Tk6200({"clean", rec1, rec3, "--force", "--plain"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadBytes(rec3).size(), rec1Bytes.size() - 244);
}

TEST(InfoCommand, SaveNeverReplacesUnasked) {
  TempDir dir;
  const std::string file = dir.File("A.WAV");
  WriteBytes(file, MakeRecording(Fields("R", "100315123456")));
  const auto recording = ReadBytes(file);
  // The empty string stands for a run without the flag and is not passed on, as it would count as
  // an argument of its own. Saving over the recording is refused both times with the same message.
  for (const char* force : {"", "--force"}) {
    std::vector<std::string> args{"info", file, "--save", file};
    if (*force) args.push_back(force);
    Outcome r = Tk6200(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Unable to create file '" + file + "'!\n");
    EXPECT_EQ(ReadBytes(file), recording);
  }
  // An ordinary existing file is protected only until --force is given, unlike the recording
  // itself.
  const std::string text = dir.File("A.txt");
  test::WriteText(text, "mine");
  Outcome r = Tk6200({"info", file, "--save", text});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "File '" + text + "' already exists! Use --force to replace it.\n");
  EXPECT_EQ(ReadText(text), "mine");
  r = Tk6200({"info", file, "--save", text, "--force"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(ReadText(text).find("TK6200 File name:   R\r\n"), std::string::npos);
}

// The export follows the same rule as info --save: an existing file keeps its content and the
// message names the flag that replaces it.
TEST(ListCommand, ExportNeverReplacesUnasked) {
  RecordingFolder fx;
  const std::string old = fx.dir.File("list.txt");
  test::WriteText(old, "mine");
  Outcome r = Tk6200({"list", fx.folder, "--export", old});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "File '" + old + "' already exists! Use --force to replace it.\n");
  EXPECT_EQ(ReadText(old), "mine");
  r = Tk6200({"list", fx.folder, "--export", old, "--force"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(ReadText(old).find("REC1.WAV"), std::string::npos);
}

// A missing folder must not look like an empty one: not even the header row is printed, and the
// export creates no file.
TEST(ListCommand, MissingFolderIsAFailure) {
  TempDir dir;
  const std::string missing = dir.File("gone");
  Outcome r = Tk6200({"list", missing});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Folder '" + missing + "' not found!\n");
  r = Tk6200({"list", missing, "--export", dir.File("x.txt")});
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(fs::exists(dir.File("x.txt")));
}

// The recorder's texts are Windows-1252 and may hold anything: on the terminal they are
// UTF-8, and a tab or line break never splits a row.
TEST(ListCommand, EveryRecordingIsOneUtf8Row) {
  TempDir dir;
  BlockFields f = Fields(
      "M\xDC"
      "HLE",
      "100315123456");
  // Byte B0 is the degree sign and DC the letter Ü in Windows-1252. The tab turns into one space
  // and the CR LF pair into two. The latitude is still read as 52 + 31 / 60 = 52.516667, while the
  // broken longitude leaves its number column empty.
  f.latitude = "N 52\xB0\t31'";
  f.longitude = "E 13\r\n24";
  WriteBytes(dir.File("R.WAV"), MakeRecording(f));
  Outcome r = Tk6200({"list", dir.Path().string()});
  EXPECT_EQ(r.code, 0) << r.err;
  // Takes everything after the header, so a row split in two or an additional row would fail the
  // comparison as well.
  const std::string row = r.out.substr(r.out.find('\n') + 1);
  EXPECT_EQ(row, "R.WAV\t2010-03-15 12:34:56\tN 52° 31'\tE 13  24\tMÜHLE\t" +
                     std::string(test::kTk6200Id) + "\t" + dir.File("R.WAV") +
                     "\t2010-03-15T12:34:56+00:00\t+00:00\t52.516667\t\n");
}

// A date text with a slash must not send the copy out of the chosen folder.
TEST(RenameCommand, DateNeverLeavesTheFolder) {
  TempDir dir;
  fs::create_directory(dir.File("rec"));
  fs::create_directory(dir.File("to"));
  // The date is cut by position, not at its slashes: 15, /0 and 3/ become 2015-_0-3_ once each
  // slash is an underscore. The result is no real date, but it is a single file name.
  WriteBytes(dir.File("rec/R.WAV"), MakeRecording(Fields("R", "15/03/10 12:34")));
  Outcome r = Tk6200({"rename", "--to", dir.File("to"), "--date", dir.File("rec/R.WAV")});
  EXPECT_EQ(r.code, 0) << r.err;
  std::vector<std::string> names;
  // The walk is recursive and lists directories too, so a slash that had made a subfolder would
  // show up as an extra name.
  for (const auto& entry : fs::recursive_directory_iterator(dir.File("to")))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"2015-_0-3__0 12_34_R.WAV"});
}

TEST(DataFileCommands, HelpForEachCommand) {
  // The usage line must carry the command's own name, so a general help text shared by the four
  // would not pass.
  for (const char* command : {"info", "list", "rename", "clean"}) {
    Outcome r = Tk6200({command, "--help"});
    EXPECT_EQ(r.code, 0) << command;
    EXPECT_NE(r.out.find(std::string("Usage: tk6200 ") + command), std::string::npos) << r.out;
  }
}

// As shells expect: 0 success, 1 failure, 2 a wrong command line.
TEST(DataFileCommands, ExitStatusTellsUsageErrors) {
  // The empty list runs the program with nothing but its own name, which is a usage error, whereas
  // asking for --help is a success. The last row is a correct command line whose file cannot be
  // read, hence 1 and not 2.
  struct Case {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{"info"}, 2},
      {{"rename", "x.WAV"}, 2},  // --to is required
      {{"bogus"}, 2},
      {{"list", "--no-such-option", "."}, 2},
      {{}, 2},
      {{"--help"}, 0},
      {{"info", "/nonexistent/x.WAV"}, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Tk6200(c.args).code, c.code) << testing::PrintToString(c.args);
}

}  // namespace
}  // namespace tk6200::cli
