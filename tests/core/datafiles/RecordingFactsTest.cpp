/*
 * Checks what is read back from recordings whose bytes are built field by field in a temporary
 * folder. One test reads the sizes and format of a single file. The other lists a folder, sorts
 * it, writes it as JSON and lets Python parse that, so the output is judged by an independent
 * reader.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/datafiles/RecordingFixture.h"
#include "datafiles/RecordedFileList.h"
#include "datafiles/RecordingFacts.h"
#include "datafiles/RecordingJson.h"
#include "support/SystemFixtures.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

using test::TempDir;

TEST(RecordingFacts, FormatSizesAndTheStoredBlockLength) {
  TempDir dir;
  test::BlockFields f;
  f.length = 176;  // a short block that carries the identification: 176 bytes go
  std::string path = dir.File("r.wav");
  test::WriteBytes(path, test::MakeRecording(f, 176, 768000));
  auto facts = ReadRecordingFacts(path);
  ASSERT_TRUE(facts.has_value());
  EXPECT_EQ(facts->blockLength, 176u);
  EXPECT_EQ(facts->sampleBytes, 768000u);
  EXPECT_EQ(facts->fileSize, 44u + 176 + 768000);
  EXPECT_EQ(facts->format.sampleRate, 384000u);
  // 768000 sample bytes at 384000 samples of 2 bytes a second make exactly one second; the block's
  // 176 bytes must not count as sound.
  EXPECT_DOUBLE_EQ(facts->DurationSeconds(), 1.0);

  test::WriteBytes(path, test::MakeWave(test::MakeSamples(500)));  // plain WAV
  EXPECT_FALSE(ReadRecordingFacts(path).has_value());
  SKIP_WITHOUT_FIFOS_AND_LINKS();
  // Opening a pipe for reading normally waits for a writer, and none ever comes here.
  std::string fifo = dir.File("pipe.wav");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ReadRecordingFacts(fifo).has_value());  // and does not hang
}

TEST(RecordingsJson, ParsedByPythonAndMatchingTheRecordings) {
  if (test::RunCommand("command -v python3 >/dev/null") != 0) GTEST_SKIP() << "no python3";
  TempDir dir;
  test::BlockFields f;
  f.recorderName = "N\xFC\"1\t.WAV";  // Windows-1252, a quote and a tab
  test::WriteBytes(dir.File("A.WAV"), test::MakeRecording(f, 244, 768000));
  // The same fields are used again, so B.WAV keeps the recorder name and longitude and loses only
  // date and latitude.
  f.date = "bad";
  f.latitude = "no fix";
  test::WriteBytes(dir.File("B.WAV"), test::MakeRecording(f, 244, 384000));
  auto files = ListRecordedFiles(dir.Path().string());
  // A folder has no promised order, while the expected text below needs A before B.
  SortByFileName(files);
  ASSERT_EQ(files.size(), 2u);
  std::string json = dir.File("list.json");
  test::WriteText(json, RecordingsJson(files));
  std::string out;
  ASSERT_EQ(test::RunCommand(
                "python3 -c 'import json,sys; d=json.load(open(sys.argv[1], encoding=\"utf-8\"));"
                "[print(r[\"file_name\"], repr(r[\"original_file_name\"]), r[\"timestamp\"],"
                " r[\"latitude\"], r[\"longitude\"], r[\"sample_rate\"], r[\"channels\"],"
                " r[\"bits_per_sample\"], r[\"duration_seconds\"], r[\"file_size\"],"
                " r[\"recorded_date\"]) for r in d]' " +
                    test::ShellQuote(json),
                &out),
            0)
      << out;
  // Minutes become degrees: 52 + 31.456 / 60 = 52.524267. The file size is 44 + 244 + 768000 =
  // 768288. An unusable date gives no timestamp, yet its raw text stays in recorded_date.
  EXPECT_EQ(
      out,
      "A.WAV 'Nü\"1\\t.WAV' 2010-03-15T12:34:56+00:00 52.524267 13.40205 384000 1 16 1 768288 "
      "2010-03-15 12:34:56\n"
      "B.WAV 'Nü\"1\\t.WAV' None None 13.40205 384000 1 16 0.5 384288 bad\n");
  EXPECT_EQ(RecordingsJson({}), "[]\n");
}

}  // namespace
}  // namespace tk6200
