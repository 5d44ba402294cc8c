/*
 * Tests the playlist subcommands show, add and remove by comparing the list file byte for byte
 * with what Entries builds. A list is a plain run of 16-byte entries with no header, so its length
 * alone tells how many files it names and whether it is well formed. Add keeps only the bare file
 * name of each WAV file and appends it; remove takes out one entry and closes the gap. A refused
 * command must leave the list as it was, or absent if it was absent, so most refusals are followed
 * by a look at the file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "support/SystemFixtures.h"
#include "support/TempDir.h"

namespace tk6200::cli {
namespace {

using test::Outcome;
using test::Tk6200;

// 16-byte entries: each text followed by zero bytes.
std::vector<uint8_t> Entries(const std::vector<std::string>& texts) {
  std::vector<uint8_t> bytes;
  for (const std::string& text : texts) {
    // A text may have at most 16 bytes, or the copy below runs past the entry. "A.WAV" gives 5
    // bytes and 11 zeros, and an empty text gives 16 zeros.
    std::vector<uint8_t> entry(16, 0);
    std::copy(text.begin(), text.end(), entry.begin());
    bytes.insert(bytes.end(), entry.begin(), entry.end());
  }
  return bytes;
}

class PlayListCommandsTest : public ::testing::Test {
 protected:
  // An existing WAV file in a sub-folder, so that the folder must be stripped.
  std::string Wav(const std::string& name) {
    std::filesystem::create_directories(dir_.Path() / "rec");
    const std::string path = dir_.File("rec/" + name);
    // Four bytes are enough, because add asks only that the file exists and does not look into it.
    test::WriteBytes(path, {'R', 'I', 'F', 'F'});
    return path;
  }
  std::string File(const std::string& name) const { return dir_.File(name); }
  test::TempDir dir_;
};

TEST_F(PlayListCommandsTest, AddCreatesTheListWithBareNamesAndAppends) {
  const std::string list = File("list.LST");
  Outcome run = Tk6200({"playlist", "add", list, Wav("A.WAV"), Wav("REC_0002.WAV")});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(test::ReadBytes(list), Entries({"A.WAV", "REC_0002.WAV"}));

  // Fifteen characters are the longest name allowed: with one closing zero they fill the 16-byte
  // entry.
  run = Tk6200({"playlist", "add", list, Wav("FIFTEEN_CHARS.W")});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(test::ReadBytes(list), Entries({"A.WAV", "REC_0002.WAV", "FIFTEEN_CHARS.W"}));

  run = Tk6200({"playlist", "show", list});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "A.WAV\nREC_0002.WAV\nFIFTEEN_CHARS.W\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(PlayListCommandsTest, AddRefusalsWriteNothing) {
  const std::string list = File("list.LST");
  const std::string longName = Wav("SIXTEEN_CHARS.WA");
  const std::string missing = File("rec/NOT_HERE.WAV");
  const std::string folder = (dir_.Path() / "rec").string();
  struct Case {
    std::vector<std::string> wavs;
    std::string message;
  };
  // A good file stands ahead of the bad one in the first two cases, so a command that wrote
  // entries one by one would leave OK.WAV behind. The sixteen-character name would fill its entry
  // with no room for a zero. A folder exists but still does not count as a file.
  const Case cases[] = {
      {{Wav("OK.WAV"), longName},
       "File name 'SIXTEEN_CHARS.WA' is too long for a play list (at most 15 characters)!"},
      {{Wav("OK.WAV"), missing}, "Can not find file " + missing + " !"},
      {{folder}, "Can not find file " + folder + " !"},
  };
  // The pass without a list has to come first, because the second pass creates the list and it
  // stays.
  for (const bool exists : {false, true}) {
    if (exists) test::WriteBytes(list, Entries({"FIRST.WAV"}));
    for (const Case& c : cases) {
      std::vector<std::string> args{"playlist", "add", list};
      args.insert(args.end(), c.wavs.begin(), c.wavs.end());
      const Outcome run = Tk6200(args);
      EXPECT_EQ(run.code, 1) << c.message;
      EXPECT_EQ(run.err, c.message + "\n");
      EXPECT_EQ(run.out, "");
      if (exists) {
        EXPECT_EQ(test::ReadBytes(list), Entries({"FIRST.WAV"})) << c.message;
      } else {
        EXPECT_FALSE(std::filesystem::exists(list)) << c.message;
      }
    }
  }
}

// Never a list the program would refuse to open: 250 files at most.
TEST_F(PlayListCommandsTest, AddStopsAt250Files) {
  const std::string list = File("list.LST");
  std::vector<std::string> names;
  for (int i = 0; i < 200; ++i) names.push_back("F" + std::to_string(i) + ".WAV");
  test::WriteBytes(list, Entries(names));
  const std::string wav = Wav("X.WAV");

  std::vector<std::string> args{"playlist", "add", list};
  // 200 entries and 51 more would make 251. The same file is given each time, which also shows
  // that a name may appear more than once.
  args.insert(args.end(), 51, wav);
  Outcome run = Tk6200(args);
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "A play list holds at most 250 files!\n");
  EXPECT_EQ(test::ReadBytes(list), Entries(names));

  args.pop_back();  // 50 more make 250
  run = Tk6200(args);
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // 250 entries of 16 bytes are 4000 bytes, the longest list that show still opens.
  EXPECT_EQ(std::filesystem::file_size(list), 250u * 16u);
  EXPECT_EQ(Tk6200({"playlist", "show", list}).code, 0);
}

// A profile collection of ten records is 320 bytes, a valid play-list length: its
// extension tells it apart. A file that is there but cannot be read is never replaced.
TEST_F(PlayListCommandsTest, AddRefusesFilesOfOtherKinds) {
  // 320 bytes would also be 20 play-list entries, so the length can not give the file away. The
  // upper-case name shows that the case of the extension does not matter.
  const std::vector<uint8_t> profiles(320, 1);
  for (const char* name : {"set.kvprof", "one.KVSPRO"}) {
    test::WriteBytes(File(name), profiles);
    const Outcome run = Tk6200({"playlist", "add", File(name), Wav("A.WAV")});
    EXPECT_EQ(run.code, 1) << name;
    EXPECT_EQ(run.err, "File " + File(name) + " is a profile file, not a play list!\n");
    EXPECT_EQ(test::ReadBytes(File(name)), profiles);
  }
  SKIP_WITHOUT_FIFOS_AND_LINKS();
  // Opening a FIFO for reading normally waits until a writer appears, and here none ever does, so
  // the command must turn it down without hanging.
  ASSERT_EQ(::mkfifo(File("pipe.LST").c_str(), 0600), 0);
  std::filesystem::create_directory(File("folder.LST"));
  for (const std::string& path : {File("pipe.LST"), File("folder.LST")}) {
    const Outcome run = Tk6200({"playlist", "add", path, Wav("A.WAV")});
    EXPECT_EQ(run.code, 1) << path;
    EXPECT_EQ(run.err, "Can not read file " + path + " !\n");
  }
  EXPECT_TRUE(std::filesystem::is_directory(File("folder.LST")));
}

// Entries are Windows-1252 bytes, as the recorder reads them; the terminal gets UTF-8.
TEST_F(PlayListCommandsTest, NamesInTheRecordersCodePage) {
  const std::string list = File("list.LST");
  Outcome run = Tk6200({"playlist", "add", list, Wav("Grüße.WAV")});
  ASSERT_EQ(run.code, 0) << run.err;
  // The literal is split after \xDF because the following "e" is a hexadecimal digit and would be
  // read as part of the escape.
  EXPECT_EQ(test::ReadBytes(list), Entries({"Gr\xFC\xDF"
                                            "e.WAV"}));
  run = Tk6200({"playlist", "add", list, Wav("日本.WAV")});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err,
            "File name '日本.WAV' can not hold the character '日' (the recorder stores names in "
            "Windows-1252)!\n");
  // The name typed as UTF-8 must match the stored Windows-1252 bytes. Removing the only entry
  // leaves an empty file, not a missing one.
  EXPECT_EQ(Tk6200({"playlist", "show", list}).out, "Grüße.WAV\n");
  ASSERT_EQ(Tk6200({"playlist", "remove", list, "Grüße.WAV"}).code, 0);
  EXPECT_EQ(test::ReadBytes(list), Entries({}));
}

TEST_F(PlayListCommandsTest, AddToAListOfWrongLengthIsRefused) {
  const std::string list = File("bad.LST");
  // 24 bytes are one and a half entries.
  test::WriteBytes(list, std::vector<uint8_t>(24, 'x'));
  const Outcome run = Tk6200({"playlist", "add", list, Wav("A.WAV")});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "Unable to read file " + list + " - wrong format!\n");
  EXPECT_EQ(test::ReadBytes(list), std::vector<uint8_t>(24, 'x'));
}

TEST_F(PlayListCommandsTest, AddReportsAFailedWrite) {
  // A missing list is no error for add, which would start a new one; the command fails only when
  // it tries to write into a folder that does not exist.
  const std::string list = File("no-folder/list.LST");
  const Outcome run = Tk6200({"playlist", "add", list, Wav("A.WAV")});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "Can not write to file " + list + " !\n");
}

TEST_F(PlayListCommandsTest, ShowSkipsEmptyEntriesAndRefusesBadFiles) {
  const std::string list = File("list.LST");
  test::WriteBytes(list, Entries({"A.WAV", "", "B.WAV"}));
  Outcome run = Tk6200({"playlist", "show", list});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "A.WAV\nB.WAV\n");

  const std::string big = File("big.LST");
  // 4016 bytes are 251 whole entries: the length divides by 16 but is one entry over the limit.
  test::WriteBytes(big, std::vector<uint8_t>(4016, 'A'));
  run = Tk6200({"playlist", "show", big});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Unable to read file " + big + " - wrong format!\n");

  const std::string missing = File("none.LST");
  run = Tk6200({"playlist", "show", missing});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "Can not read file " + missing + " !\n");

  // A file of zero bytes is a valid list without entries, unlike a missing file, which is an
  // error.
  const std::string empty = File("empty.LST");
  test::WriteBytes(empty, {});
  run = Tk6200({"playlist", "show", empty});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

TEST_F(PlayListCommandsTest, RemoveTakesTheFirstEntryOfThatName) {
  const std::string list = File("list.LST");
  test::WriteBytes(list, Entries({"A.WAV", "B.WAV", "A.WAV"}));
  Outcome run = Tk6200({"playlist", "remove", list, "A.WAV"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(test::ReadBytes(list), Entries({"B.WAV", "A.WAV"}));

  run = Tk6200({"playlist", "remove", list, "C.WAV"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "No file named 'C.WAV' in " + list + "!\n");
  EXPECT_EQ(test::ReadBytes(list), Entries({"B.WAV", "A.WAV"}));

  const std::string missing = File("none.LST");
  // Unlike add, remove does not create a list that is missing.
  run = Tk6200({"playlist", "remove", missing, "A.WAV"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "Can not read file " + missing + " !\n");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(PlayListCommandsTest, EverySubcommandHasHelp) {
  for (const char* sub : {"show", "add", "remove"}) {
    const Outcome run = Tk6200({"playlist", sub, "--help"});
    EXPECT_EQ(run.code, 0) << sub;
    EXPECT_NE(run.out.find("Usage:"), std::string::npos) << sub;
  }
}

}  // namespace
}  // namespace tk6200::cli
