// Time-expanded copies: the rate divided in the format chunk, the samples as recorded,
// judged by sox's own reader.
#include <gtest/gtest.h>

#include "CliRunner.h"
#include "core/datafiles/RecordingFixture.h"
#include "datafiles/Guano.h"
#include "support/TempDir.h"

namespace tk6200::cli {
namespace {

using test::Outcome;
using test::ReadBytes;
using test::ShellQuote;
using test::TempDir;
using test::Tk6200;
using test::WriteBytes;

// A failing command is recorded as a test failure but does not stop the caller, which goes on with
// whatever output there was.
std::string Shell(const std::string& command) {
  std::string out;
  EXPECT_EQ(test::RunCommand(command, &out), 0) << command << "\n" << out;
  return out;
}

// A missing chunk and a missing key give different texts in parentheses, so a failed comparison
// shows which of the two it was. The first field with the key counts.
std::string GuanoValue(const std::string& path, const std::string& key) {
  auto fields = ReadGuanoFields(path);
  if (!fields) return "(no GUANO)";
  for (const auto& field : *fields)
    if (field.key == key) return field.value;
  return "(none)";
}

// The copy as sox reads it: its rate, and its samples as raw bytes equal to the recording's.
void ExpectExpandedCopy(const std::string& source, const std::string& copy, uint32_t rate,
                        const std::string& te) {
#ifdef _WIN32
  // The skip returns from this helper only; the test that called it carries on with its next
  // statement.
  GTEST_SKIP() << "sox, the independent reader of the copy, runs on the Linux side only";
#endif
  ASSERT_EQ(test::RunCommand("command -v soxi >/dev/null"), 0) << "sox is a test dependency";
  EXPECT_EQ(Shell("soxi -r " + ShellQuote(copy) + " 2>/dev/null"), std::to_string(rate) + "\n");
  const std::string raw = copy + ".raw";
  Shell("sox " + ShellQuote(copy) + " -t raw " + ShellQuote(raw) + " 2>/dev/null");
  auto in = ReadBytes(source);
  auto samples = ReadBytes(raw);
  // The recording is a 44-byte header, a 244-byte block and the samples, and the copy must have
  // lost the block. The size check is fatal because the comparison below relies on it to stay
  // within the recording.
  ASSERT_EQ(samples.size() + 44 + 244, in.size());
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), in.begin() + 44 + 244));
  auto out = ReadBytes(copy);
  // Offset 28 of the header is the byte rate, which must be divided along with the sample rate:
  // 38400 samples of two bytes give 76800.
  EXPECT_EQ(test::GetLe32(out, 28), rate * 2) << "byte rate";
  EXPECT_EQ(GuanoValue(copy, "TE"), te);
  // GUANO keeps the rate the samples were recorded at.
  EXPECT_EQ(GuanoValue(copy, "Samplerate"), "384000");
}

TEST(TimeExpansion, CopyHasTheDividedRateAndTheSameSamples) {
  TempDir dir;
  const std::string source = dir.File("REC.WAV");
  WriteBytes(source, test::MakeRecording({}, 244, 3840 * 2));
  Outcome r = Tk6200({"clean", source, dir.File("te.WAV"), "--time-expansion", "10"});
  ASSERT_EQ(r.code, 0) << r.err;
  // 384000 divided by 10 is 38400.
  ExpectExpandedCopy(source, dir.File("te.WAV"), 38400, "10");

  // Without the option the copy keeps its rate and gets no TE.
  ASSERT_EQ(Tk6200({"clean", source, dir.File("plain.WAV")}).code, 0);
  EXPECT_EQ(GuanoValue(dir.File("plain.WAV"), "TE"), "(none)");
  // Offset 24 of the header is the sample rate.
  EXPECT_EQ(test::GetLe32(ReadBytes(dir.File("plain.WAV")), 24), 384000u);
}

TEST(TimeExpansion, BatchIntoAFolderExpandsEveryCopy) {
  TempDir dir;
  // The target is the folder that also holds the recordings, so the copies are told apart by the
  // _c in their names.
  std::vector<std::string> args{"clean", "--time-expansion", "20", "--to", dir.File("")};
  for (const char* name : {"A.WAV", "B.WAV"}) {
    WriteBytes(dir.File(name), test::MakeRecording({}, 244, 1000 * 2));
    args.push_back(dir.File(name));
  }
  Outcome r = Tk6200(args);
  ASSERT_EQ(r.code, 0) << r.err;
  // A single run made both copies, and each must have 384000 / 20 = 19200 as its rate and its own
  // recording's samples.
  for (const char* name : {"A", "B"})
    ExpectExpandedCopy(dir.File(std::string(name) + ".WAV"), dir.File(std::string(name) + "_c.WAV"),
                       19200, "20");
}

// A number too low, one too high and a word are all refused as usage errors, with code 2 and
// before any copy exists.
TEST(TimeExpansion, FactorsOutsideTheRangeAreACommandLineError) {
  TempDir dir;
  const std::string source = dir.File("REC.WAV");
  WriteBytes(source, test::MakeRecording({}, 244, 100));
  for (const char* factor : {"0", "101", "ten"}) {
    Outcome r = Tk6200({"clean", source, dir.File("x.WAV"), "--time-expansion", factor});
    EXPECT_EQ(r.code, 2) << factor;
    EXPECT_FALSE(test::RunCommand("test -e " + ShellQuote(dir.File("x.WAV"))) == 0) << factor;
  }
}

}  // namespace
}  // namespace tk6200::cli
