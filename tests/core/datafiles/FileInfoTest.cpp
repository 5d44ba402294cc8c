/*
 * The tests follow a recording from LoadFileInfo, which yields seven display texts or a message,
 * through BuildFileInfoText, which lays them out, to SaveFileInfoText, which writes them to disk.
 * Saving reports success by an empty string and failure by a message with the target path. Several
 * tests compare the files on disk afterwards, because a refused or failed save must leave them as
 * they were. The last test covers the file name proposed for the text.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/datafiles/RecordingFixture.h"
#include "datafiles/DataFileHeader.h"
#include "datafiles/FileInfo.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

using test::BlockFields;
using test::MakeRecording;
using test::ReadText;
using test::TempDir;
using test::WriteBytes;
namespace fs = std::filesystem;

// The date arrives in its display form here, whereas the header reader also offers the raw text.
TEST(LoadFileInfo, GivesTheSevenTexts) {
  TempDir dir;
  const std::string path = dir.File("REC001.WAV");
  BlockFields f;
  f.date = "100315 12:34:56";
  WriteBytes(path, MakeRecording(f));
  FileInfoLoad load = LoadFileInfo(path);
  ASSERT_TRUE(load.ok) << load.message;
  EXPECT_EQ(load.message, "");
  EXPECT_EQ(load.texts.path, path);
  EXPECT_EQ(load.texts.recorderFileName, "R0001.WAV");
  EXPECT_EQ(load.texts.recordingDate, "2010-03-15 12:34:56");
  EXPECT_EQ(load.texts.gpsTime, "12:34:56");
  EXPECT_EQ(load.texts.gpsLatitude, "N 52 31.456");
  EXPECT_EQ(load.texts.gpsLongitude, "E 013 24.123");
  EXPECT_EQ(load.texts.firmware, test::kTk6200Id);
}

// The fixture writes a date and a firmware text into this block, but the strict rule clears what
// lies beyond 176 bytes. The name survives because its nine characters fit into the twelve that
// remain.
TEST(LoadFileInfo, ShortBlockShowsEmptyDateAndFirmware) {
  TempDir dir;
  const std::string path = dir.File("REC001.WAV");
  BlockFields f;
  f.length = 176;
  f.firmware = test::kTk310Id;
  WriteBytes(path, MakeRecording(f));
  FileInfoLoad load = LoadFileInfo(path);
  ASSERT_TRUE(load.ok);
  EXPECT_EQ(load.texts.recorderFileName, "R0001.WAV");
  EXPECT_EQ(load.texts.recordingDate, "");
  EXPECT_EQ(load.texts.firmware, "");
}

// A file that cannot be opened and one with the wrong content give different messages. The second
// model's long block belongs to the latter, although the lenient header reader accepts it.
TEST(LoadFileInfo, RefusesUnreadableAndSecondModelLongBlocks) {
  TempDir dir;
  const std::string missing = dir.File("missing.WAV");
  EXPECT_EQ(LoadFileInfo(missing).message, "Unable to read file '" + missing + "'!");
  const std::string tk310 = dir.File("TK310.WAV");
  BlockFields f;
  f.firmware = test::kTk310Id;
  WriteBytes(tk310, MakeRecording(f));
  FileInfoLoad load = LoadFileInfo(tk310);
  EXPECT_FALSE(load.ok);
  EXPECT_EQ(load.message, "File '" + tk310 + "' has NOT the format of a TK6200 data file!");
}

// Line ends are CR LF, and an empty line stands before and after the seven entries.
TEST(FileInfoText, ExactBytes) {
  FileInfoTexts t{"/x/REC001.WAV", "R0001.WAV", "2010-03-15 12:34:56", "12:34:56",
                  "N 52",          "E 013",     "TK6200   V1"};
  EXPECT_EQ(BuildFileInfoText(t),
            "\r\n"
            "File name:          /x/REC001.WAV\r\n"
            "TK6200 File name:   R0001.WAV\r\n"
            "TK6200 Date:        2010-03-15 12:34:56\r\n"
            "GPS Time:           12:34:56\r\n"
            "GPS Latitude:       N 52\r\n"
            "GPS Longitude:      E 013\r\n"
            "Firmware:           TK6200   V1\r\n"
            "\r\n");
  // With empty texts just the padded labels remain: "GPS Time:" has 9 characters and gets 11
  // blanks, so the value starts in column 21.
  for (const auto& line : FileInfoLines(FileInfoTexts{}))
    EXPECT_EQ(line.size(), 20u) << "labels are padded to column 21: '" << line << "'";
}

TEST(FileInfoText, SaveWritesTheTextAndReportsFailures) {
  TempDir dir;
  FileInfoTexts t{"/x/REC001.WAV", "R", "D", "T", "LA", "LO", "F"};
  const std::string target = dir.File("REC001.txt");
  test::WriteText(target, std::string(1000, 'o'));  // longer old content is replaced
  EXPECT_EQ(SaveFileInfoText(target, t), "");
  EXPECT_EQ(ReadText(target), BuildFileInfoText(t));

  // A missing folder is not created on the way; the save fails instead.
  const std::string noFolder = dir.File("none/REC001.txt");
  EXPECT_EQ(SaveFileInfoText(noFolder, t), "Unable to create file '" + noFolder + "'!");
  // This Linux device can be opened for writing but fails each write for lack of space, so the
  // error shows up after a successful open. Systems without it skip the check.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_EQ(SaveFileInfoText("/dev/full", t), "Unable to create file '/dev/full'!");
  }
}

// The text never takes the place of the recording, and a failed write leaves an
// existing text as it was.
TEST(FileInfoText, SaveNeverDestroysAFile) {
  TempDir dir;
  const std::string recording = dir.File("REC001.WAV");
  WriteBytes(recording, MakeRecording(BlockFields{}));
  const auto bytes = test::ReadBytes(recording);
  // The hard link is the same file under another path, so comparing the target with the path in
  // the texts would not be enough to protect the recording.
  fs::create_hard_link(recording, dir.File("hard.WAV"));
  FileInfoTexts t = LoadFileInfo(recording).texts;
  for (const std::string& target : {recording, dir.File("hard.WAV")}) {
    EXPECT_EQ(SaveFileInfoText(target, t), "Unable to create file '" + target + "'!");
    EXPECT_EQ(test::ReadBytes(recording), bytes);
  }

  const std::string old = dir.File("old.txt");
  test::WriteText(old, "kept");
  // With false as the third argument an existing file is refused, whereas the default replaces it,
  // as the test above shows.
  EXPECT_EQ(SaveFileInfoText(old, t, false), "Unable to create file '" + old + "'!");
  EXPECT_EQ(ReadText(old), "kept");
  if (!test::FileSizeLimitAvailable()) GTEST_SKIP() << "no file size limit on this system";
  // The seven labels alone take 140 bytes, so a limit of 100 breaks the write partway. The old
  // text must survive that, which rules out truncating it before the new one is complete.
  const int result = test::RunWithFileSizeLimit(
      100, [&] { return SaveFileInfoText(old, t) == "Unable to create file '" + old + "'!"; });
  // The value 255 stands for a limit that could not be set, 1 for a lambda that returned true.
  if (result == 255) GTEST_SKIP() << "no file size limit here";
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadText(old), "kept");
}

// The recorder writes its texts in Windows-1252; they are shown as UTF-8.
TEST(LoadFileInfo, RecorderTextsAreDecodedFromWindows1252) {
  TempDir dir;
  BlockFields f;
  f.latitude = "N 52\xB0 31.4'";
  f.recorderName =
      "M\xDC"
      "HLE.WAV";
  WriteBytes(dir.File("R.WAV"), MakeRecording(f));
  FileInfoLoad load = LoadFileInfo(dir.File("R.WAV"));
  ASSERT_TRUE(load.ok) << load.message;
  EXPECT_EQ(load.texts.gpsLatitude, "N 52° 31.4'");
  EXPECT_EQ(load.texts.recorderFileName, "MÜHLE.WAV");
  EXPECT_EQ(ReadDataFileHeader(dir.File("R.WAV")).gpsLatitude, "N 52° 31.4'");
}

// The folder is dropped and just the last extension is replaced, so "A.B.WAV" gives "A.B.txt". A
// dot in a folder name, as in "/rec.d/REC001", must not be taken for an extension.
TEST(FileInfoText, SuggestedName) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"/rec/REC001.WAV", "REC001.txt"}, {"/rec/A.B.WAV", "A.B.txt"},
      {"/rec/REC001", "REC001.txt"},     {"/rec.d/REC001", "REC001.txt"},
      {"REC001.WAV", "REC001.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(SuggestInfoTextName(c.path), c.name) << c.path;
}

}  // namespace
}  // namespace tk6200
