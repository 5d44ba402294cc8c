// Cleaned copies that keep the recorder's metadata as GUANO, batch cleaning and the JSON
// list, judged by independent readers (python's wave and json modules, soxi).
#include <gtest/gtest.h>

#include <filesystem>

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
namespace fs = std::filesystem;

using test::Have;
// Returns what the command printed. A failing command is recorded with its output but does not end
// the test, so the caller's comparison still runs.
std::string Shell(const std::string& command) {
  std::string out;
  EXPECT_EQ(test::RunCommand(command, &out), 0) << command << "\n" << out;
  return out;
}

TEST(CleanWithGuano, EveryReaderReadsTheCopyAndTheSamplesStayTheSame) {
  TempDir dir;
  test::BlockFields f;
  // South and west come out as negative numbers: 33 + 52 / 60 gives -33.866667 and 151 + 12.5 / 60
  // gives -151.208333.
  f.latitude = "S 33 52.000";
  f.longitude = "W 151 12.500";
  f.date = "100315 23:59:58";
  const std::string source = dir.File("REC.WAV");
  // The last argument counts bytes, two for each frame. 1001 frames at 384000 per second last
  // 0.002607 seconds, the Length expected below.
  WriteBytes(source, test::MakeRecording(f, 244, 1001 * 2));  // 1001 frames
  const std::string copy = dir.File("REC_c.WAV");
  Outcome r = Tk6200({"clean", source});
  ASSERT_EQ(r.code, 0) << r.err;

  auto fields = ReadGuanoFields(copy);
  ASSERT_TRUE(fields.has_value());
  const std::string expected =
      "GUANO|Version: 1.0\nMake: Orvanet\nModel: TK6200\n"
      "Firmware Version: TK6200   V1.23 2010-02-01\nTimestamp: 2010-03-15T23:59:58\n"
      "Loc Position: -33.866667 -151.208333\nOriginal Filename: R0001.WAV\n"
      "Samplerate: 384000\nLength: 0.002607\nORV|GPS Time: 12:34:56\n";
  // One text is expected from three places: the fields read back from the copy, the guano command
  // on the source, and info on the copy.
  EXPECT_EQ(GuanoText(*fields), expected);
  EXPECT_EQ(Tk6200({"guano", source}).out, expected);
  EXPECT_EQ(Tk6200({"info", copy}).out, expected);

  // The samples after the header are the source's samples, whatever follows them.
  auto in = ReadBytes(source);
  auto out = ReadBytes(copy);
  // Guards the comparison below, which reads 2002 bytes of the copy from offset 44 without
  // checking its end.
  ASSERT_GE(out.size(), 44u + 2002);
  // In the source the samples start at 44 + 244 = 288, after the header and the recorder's block;
  // in the copy they follow the 44-byte header directly.
  EXPECT_TRUE(std::equal(in.begin() + 44 + 244, in.end(), out.begin() + 44));
  EXPECT_EQ(test::GetLe32(out, 4), out.size() - 8) << "the RIFF size counts the chunk";
  // The data size covers the samples alone. If it took in the metadata chunk behind them, readers
  // would play that chunk as sound.
  EXPECT_EQ(test::GetLe32(out, 40), 2002u);

  if (Have("python3")) {
    // Asks for far more frames than there are and so gets them all, to be compared with the source
    // from byte 288 on.
    EXPECT_EQ(Shell("python3 -c 'import wave,sys; w=wave.open(sys.argv[1]); "
                    "s=open(sys.argv[2],\"rb\").read()[288:]; "
                    "print(w.getnframes(), w.getframerate(), w.readframes(10**6)==s)' " +
                    ShellQuote(copy) + " " + ShellQuote(source)),
              "1001 384000 True\n");
  }
  if (Have("soxi")) {
    EXPECT_EQ(Shell("soxi -s " + ShellQuote(copy) + " 2>/dev/null"), "1001\n");
  }
}

TEST(CleanWithGuano, OddSampleCountGetsItsPadByte) {
  TempDir dir;
  const std::string source = dir.File("ODD.WAV");
  auto bytes = test::MakeRecording(test::BlockFields{}, 244, 3);  // 3 bytes of samples
  WriteBytes(source, bytes);
  ASSERT_EQ(Tk6200({"clean", source}).code, 0);
  auto out = ReadBytes(dir.File("ODD_c.WAV"));
  // The least size that holds the header, 3 sample bytes, the pad byte and an 8-byte chunk header,
  // so the indexing below stays in range.
  ASSERT_GT(out.size(), 44u + 3 + 1 + 8);
  // RIFF chunks start at even offsets. The samples fill bytes 44 to 46, the pad byte is 47 and the
  // next chunk begins at 48. Without the pad, readers would look for that chunk one byte too late.
  EXPECT_EQ(out[47], 0) << "pad byte after the odd data chunk";
  EXPECT_EQ(std::string(out.begin() + 48, out.begin() + 52), "guan");
  EXPECT_EQ(out.size() % 2, 0u);
  EXPECT_TRUE(ReadGuanoFields(dir.File("ODD_c.WAV")).has_value());
}

TEST(BatchClean, IntoAFolderNeverOverwritingAndWithASummary) {
  TempDir dir;
  fs::create_directories(dir.File("out"));
  std::vector<std::string> sources;
  for (const char* name : {"A.WAV", "B.WAV", "C.WAV"}) {
    sources.push_back(dir.File(name));
    WriteBytes(sources.back(), test::MakeRecording(test::BlockFields{}));
  }
  const std::string plain = dir.File("PLAIN.WAV");
  WriteBytes(plain, test::MakeWave(test::MakeSamples(100)));
  // Occupies the target name of B.WAV, so the batch meets an existing file between two sources
  // that succeed.
  test::WriteText(dir.File("out/B_c.WAV"), "keep me");

  std::vector<std::string> args{"clean", "--to", dir.File("out")};
  args.insert(args.end(), sources.begin(), sources.end());
  args.push_back(plain);
  Outcome r = Tk6200(args);
  // A and C are cleaned; B and the plain wave fail. One failure is enough for exit code 1, but the
  // batch runs to its end and reports in the order of the arguments.
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "Cleaned 2 of 4 recordings into " + dir.File("out") + "\n");
  EXPECT_EQ(r.err, "File '" + dir.File("out/B_c.WAV") +
                       "' already exists!\n"
                       "File '" +
                       plain + "' has NOT the format of a TK6200 data file!\n");
  EXPECT_EQ(test::ReadText(dir.File("out/B_c.WAV")), "keep me");
  EXPECT_TRUE(ReadGuanoFields(dir.File("out/A_c.WAV")).has_value());
  EXPECT_TRUE(fs::exists(dir.File("out/C_c.WAV")));
  EXPECT_FALSE(fs::exists(dir.File("out/PLAIN_c.WAV")));

  // Several recordings without a folder are a usage error, and nothing is written.
  EXPECT_EQ(Tk6200({"clean", sources[0], sources[1], sources[2]}).code, 2);
  EXPECT_FALSE(fs::exists(dir.File("A_c.WAV")));
  // A folder that does not exist is a failure at run time, not a wrong command line.
  EXPECT_EQ(Tk6200({"clean", "--to", dir.File("none"), sources[0]}).code, 1);
}

TEST(ListJson, OneObjectPerRecordingReadByPython) {
  if (!Have("python3")) GTEST_SKIP() << "no python3";
  TempDir dir;
  // B is written first and holds 768000 bytes, which is 384000 frames or 1 second; A holds half of
  // that. The expected order A, B therefore comes from sorting.
  WriteBytes(dir.File("B.WAV"), test::MakeRecording(test::BlockFields{}, 244, 768000));
  WriteBytes(dir.File("A.WAV"), test::MakeRecording(test::BlockFields{}, 244, 384000));
  Outcome r = Tk6200({"list", dir.Path().string(), "--format", "json"});
  ASSERT_EQ(r.code, 0) << r.err;
  test::WriteText(dir.File("list.json"), r.out);
  // By now list.json lies in the listed folder too. The export still equals the first output, so
  // that file is not taken for a recording.
  EXPECT_EQ(Tk6200({"list", dir.Path().string(), "--export", dir.File("x.json")}).code, 0);
  EXPECT_EQ(test::ReadText(dir.File("x.json")), r.out);
  EXPECT_EQ(
      Shell("python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); "
            "print([(r[\"file_name\"], r[\"duration_seconds\"], r[\"latitude\"]) for r in d])' " +
            ShellQuote(dir.File("list.json"))),
      "[('A.WAV', 0.5, 52.524267), ('B.WAV', 1, 52.524267)]\n");
  EXPECT_EQ(Tk6200({"list", dir.Path().string(), "--format", "xml"}).code, 2);
}

}  // namespace
}  // namespace tk6200::cli
