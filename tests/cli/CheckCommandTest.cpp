/*
 * Runs the check command on card images made by the pipeline fixture and reads its verdict three
 * ways: the exit code, the last line of the text, and the JSON fields. The JSON goes through
 * python3, so those assertions are skipped where it is not installed. Image bytes are compared
 * before and after to show that a plain check, or a declined capacity test, writes nothing.
 */
#include <gtest/gtest.h>

#include "CliRunner.h"
#include "core/card/pipeline/PipelineTestBase.h"

namespace tk6200::test {
namespace {

using test::Tk6200;

class CheckCommandTest : public PipelineTest {
 protected:
  // Drops one final newline and returns what follows the newline before it: "a\nb\n" has end 3 and
  // start 1, which gives "b". With no earlier newline, start is npos and the unsigned subtraction
  // wraps round to end, so the whole text is returned.
  std::string LastLine(const std::string& text) {
    size_t end = text.size() - (text.ends_with("\n") ? 1 : 0);
    size_t start = text.rfind('\n', end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - start - 1);
  }
  // One field of the JSON object, as a real JSON parser reads it.
  std::string JsonField(const std::string& json, const std::string& expression) {
    // This text stands in for a result; the tests ask for the constant 1 first and skip when they
    // get it back.
    if (RunCommand("command -v python3 >/dev/null") != 0) return "no python3";
    std::string file = dir_.File("check.json");
    WriteText(file, json);
    std::string out;
    // The expression sits inside a single-quoted shell argument, so it must use double quotes
    // itself. Several expressions parted by commas become arguments of print and come back joined
    // by spaces.
    RunCommand("python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(" + expression +
                   ")' " + ShellQuote(file),
               &out);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
};

TEST_F(CheckCommandTest, APreparedCardIsReadyAndTheCheckChangesNothing) {
  ASSERT_TRUE(image_.Make());
  std::string collection(64, '\0');
  collection.replace(0, 4, "Dusk");
  // The second profile starts at byte 32. The quote in its name has to survive JSON escaping.
  collection.replace(32, 5, "Dawn\"");
  std::string profile = HostFile("bats.kvprof", collection);
  std::string list = HostFile("NIGHT.LST", std::string("A.WAV\0\0\0\0\0\0\0\0\0\0\0", 16));
  ASSERT_EQ(Tk6200({"transfer-profile", image_.Path(), profile, "--yes", "--no-pauses"}).code, 0);
  ASSERT_EQ(Tk6200({"transfer-list", image_.Path(), list}).code, 0);
  // Taken after both transfers, so that the final comparison covers the two check runs alone.
  const std::string before = ReadText(image_.Path());

  auto text = Tk6200({"check", image_.Path()});
  EXPECT_EQ(text.code, 0) << text.out << text.err;
  EXPECT_EQ(LastLine(text.out), "Ready for the recorder");
  EXPECT_NE(text.out.find("2 profiles: Dusk, Dawn\""), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Play list NIGHT.LST: 1 entry: A.WAV"), std::string::npos);

  auto json = Tk6200({"check", image_.Path(), "--json"});
  EXPECT_EQ(json.code, 0);
  if (JsonField(json.out, "1") == "no python3") GTEST_SKIP() << "no python3";
  EXPECT_EQ(JsonField(json.out, "d[\"ready\"], d[\"reason\"] == \"\""), "True True");
  EXPECT_EQ(JsonField(json.out, "\"|\".join(d[\"profile\"][\"names\"])"), "Dusk|Dawn\"");
  EXPECT_EQ(JsonField(json.out, "d[\"playLists\"][0][\"entries\"]"), "['A.WAV']");
  EXPECT_EQ(ReadText(image_.Path()), before);
}

TEST_F(CheckCommandTest, ACardNotReadyExitsWithOneAndTheReason) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.AddFile("::/REC0001.WAV", "recording"));
  auto text = Tk6200({"check", image_.Path()});
  EXPECT_EQ(text.code, 1);
  EXPECT_EQ(LastLine(text.out), "Not ready: no PROFILE.INI");
  auto json = Tk6200({"check", "--json", image_.Path()});
  EXPECT_EQ(json.code, 1);
  if (JsonField(json.out, "1") == "no python3") GTEST_SKIP() << "no python3";
  EXPECT_EQ(JsonField(json.out, "d[\"ready\"], d[\"reason\"], d[\"otherEntries\"]"),
            "False no PROFILE.INI ['REC0001.WAV']");
}

TEST_F(CheckCommandTest, UsageErrorsExitWithTwo) {
  EXPECT_EQ(Tk6200({"check"}).code, 2);
  // The unknown flag gives 2, not the 1 of a card that is not ready.
  EXPECT_EQ(Tk6200({"check", "card.img", "--no-such-flag"}).code, 2);
  EXPECT_EQ(Tk6200({"check", "--help"}).code, 0);
}

TEST_F(CheckCommandTest, CapacityAsksFirst) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.AddFile("::/PROFILE.INI", std::string(32, 'p')));
  const std::string before = ReadText(image_.Path());
  // The question goes to standard error and the "n" on standard input answers it.
  auto declined = Tk6200({"check", image_.Path(), "--capacity"}, "n\n");
  EXPECT_EQ(declined.code, 1);
  EXPECT_NE(declined.err.find("Start?"), std::string::npos) << declined.err;
  EXPECT_EQ(ReadText(image_.Path()), before);

  // The last line can be the ready verdict only if PROFILE.INI is still there after the capacity
  // test.
  auto accepted = Tk6200({"check", image_.Path(), "--capacity", "--yes"});
  EXPECT_EQ(accepted.code, 0) << accepted.out << accepted.err;
  EXPECT_NE(accepted.out.find("Capacity: the card holds all of its"), std::string::npos)
      << accepted.out;
  EXPECT_EQ(LastLine(accepted.out), "Ready for the recorder");
  EXPECT_TRUE(image_.Fsck().Clean());
}

}  // namespace
}  // namespace tk6200::test
