/*
 * Checks that recordings can not be erased from a card by --yes alone unless they were offloaded
 * before, and tests the offload and rename commands that file recordings by date. The tests put
 * one recording and a PROFILE.INI on a card image, run commands on it through Tk6200 and then list
 * the image again to see what is left. Order matters within a test: the same card serves several
 * commands, so those expected to refuse come before the one that erases.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "CliRunner.h"
#include "core/card/pipeline/PipelineTestBase.h"
#include "core/datafiles/RecordingFixture.h"

namespace tk6200::test {
namespace {

class OffloadCommandTest : public PipelineTest {
 protected:
  // It returns void because the ASSERT macros leave the function with a plain return. The date in
  // f, 2024-05-01 22:30:00, later decides the archive folder. The bytes are kept as a string so
  // that they can be compared with what ReadText returns.
  void MakeCardWithRecording() {
    ASSERT_TRUE(image_.Make());
    BlockFields f;
    f.date = "240501223000";
    const auto bytes = MakeRecording(f, 244, 5000);
    recording_ = std::string(bytes.begin(), bytes.end());
    ASSERT_TRUE(image_.AddFile("::/PROFILE.INI", std::string(32, 'p')));
    ASSERT_TRUE(image_.AddFile("::/R0001.WAV", recording_));
  }
  bool CardHoldsRecording() {
    auto all = image_.ListAll();
    return std::find(all.begin(), all.end(), "::/R0001.WAV") != all.end();
  }
  std::string recording_;
};

TEST_F(OffloadCommandTest, EraseOfRecordingsNeverOffloadedNeedsItsOwnAnswer) {
  MakeCardWithRecording();
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"format", image_.Path(), "--yes", "--no-pauses"},
        std::vector<std::string>{"tidy", image_.Path(), "--yes", "--no-pauses"},
        std::vector<std::string>{"transfer-profile", image_.Path(),
                                 HostFile("p.kvprof", std::string(32, 'A')), "--yes",
                                 "--no-pauses"}}) {
    // One card is enough for the three commands, since each must leave the recording in place for
    // the next. The message counts one recording although the card has two files: PROFILE.INI is
    // not counted.
    Outcome refused = Tk6200(command);
    EXPECT_EQ(refused.code, 1) << command[0];
    EXPECT_NE(refused.err.find("The card holds 1 recordings (5288 bytes) that are in no offload "
                               "archive"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("--erase-recordings"), std::string::npos);
    EXPECT_TRUE(CardHoldsRecording()) << command[0];
  }
  // Asked on the terminal, an empty answer is No.
  EXPECT_EQ(Tk6200({"format", image_.Path(), "--no-pauses"}, "\n").code, 1);
  EXPECT_TRUE(CardHoldsRecording());

  Outcome erased = Tk6200({"format", image_.Path(), "--yes", "--erase-recordings", "--no-pauses"});
  EXPECT_EQ(erased.code, 0) << erased.err;
  EXPECT_FALSE(CardHoldsRecording());
}

TEST_F(OffloadCommandTest, AnOffloadedCardMayBeFormattedWithYes) {
  MakeCardWithRecording();
  const std::string archive = dir_.File("archive");
  Outcome offload = Tk6200({"offload", image_.Path(), "--to", archive});
  ASSERT_EQ(offload.code, 0) << offload.err;
  // Without --site the top folder is KORVANEL; the next folder is the recording date taken from
  // the file.
  EXPECT_NE(offload.out.find("Copied /R0001.WAV -> KORVANEL/2024-05-01/R0001.WAV"),
            std::string::npos)
      << offload.out;
  EXPECT_EQ(ReadText(archive + "/KORVANEL/2024-05-01/R0001.WAV"), recording_);

  Outcome again = Tk6200({"offload", image_.Path(), "--to", archive, "--json"});
  EXPECT_EQ(again.code, 0);
  std::string out;
  WriteText(dir_.File("summary.json"), again.out);
  // Parsing the output with Python proves that it is valid JSON and nothing else, which a text
  // search would not. "0 2" means nothing was copied again and both files put on the card were
  // found in the archive.
  ASSERT_EQ(RunCommand("python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); "
                       "print(d[\"copied\"], d[\"alreadyArchived\"])' " +
                           ShellQuote(dir_.File("summary.json")),
                       &out),
            0)
      << again.out;
  EXPECT_EQ(out, "0 2\n");

  // The command is not told where the archive is, so it must find out by itself that the recording
  // was offloaded; --erase-recordings is then not needed.
  Outcome formatted = Tk6200({"format", image_.Path(), "--yes", "--no-pauses"});
  EXPECT_EQ(formatted.code, 0) << formatted.err;
  EXPECT_EQ(formatted.err.find("offload archive"), std::string::npos);
  EXPECT_FALSE(CardHoldsRecording());
}

TEST_F(OffloadCommandTest, DryRunAndBadArguments) {
  MakeCardWithRecording();
  const std::string archive = dir_.File("archive");
  Outcome dry = Tk6200({"offload", image_.Path(), "--to", archive, "--dry-run", "--site", "Oder"});
  EXPECT_EQ(dry.code, 0);
  EXPECT_NE(dry.out.find("Would copy /R0001.WAV -> Oder/2024-05-01/R0001.WAV"), std::string::npos)
      << dry.out;
  // A dry run does not even create the archive folder.
  EXPECT_FALSE(std::filesystem::exists(archive));
  EXPECT_EQ(Tk6200({"offload", image_.Path(), "--to", archive, "--name", "a/{name}"}).code, 1);
  EXPECT_EQ(Tk6200({"offload", HostFile("not-a-card", "x"), "--to", archive}).code, 1);
}

TEST_F(OffloadCommandTest, RenameTakesANameTemplate) {
  BlockFields f;
  f.date = "240501223000";
  const auto bytes = MakeRecording(f, 244, 100);
  const std::string a = dir_.File("a/R1.WAV"), b = dir_.File("b/R1.WAV");
  std::filesystem::create_directories(dir_.Path() / "a");
  std::filesystem::create_directories(dir_.Path() / "b");
  std::filesystem::create_directories(dir_.Path() / "to");
  WriteBytes(a, bytes);
  WriteBytes(b, bytes);
  // Both sources have the same date and name, so the template gives one target name for the two,
  // and the second file gets "-2" instead of replacing the first. {name} stands for the name
  // without its extension. As the contents are equal, the test does not tell which source got the
  // suffix.
  Outcome renamed = Tk6200({"rename", "--to", dir_.File("to"), "--name", "{date}_{name}", a, b});
  EXPECT_EQ(renamed.code, 0) << renamed.err;
  EXPECT_EQ(ReadBytes(dir_.File("to/20240501_223000_R1.WAV")), bytes);
  EXPECT_EQ(ReadBytes(dir_.File("to/20240501_223000_R1-2.WAV")), bytes);
  EXPECT_EQ(Tk6200({"rename", "--to", dir_.File("to"), "--name", "{date}|{name}", a}).code, 1);
}

}  // namespace
}  // namespace tk6200::test
