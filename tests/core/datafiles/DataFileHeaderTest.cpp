/*
 * These tests pin down two rules for deciding whether a WAV file is a recording of the device. The
 * lenient rule stands behind ReadRecorderBlock and ReadDataFileHeader, the strict one behind
 * CheckRecorderBlock and LoadFileInfo. Both start from a fixed 44-byte wave header with a recorder
 * block after it, and both may clear the tail of that block before its texts are read. The fixture
 * builds blocks and files from BlockFields, and each test changes just the fields it is about. The
 * last test covers the display form of the raw date on its own.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/datafiles/RecordingFixture.h"
#include "datafiles/DataFileHeader.h"
#include "datafiles/FileInfo.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

using test::BlockFields;
using test::MakeBlock;
using test::MakeRecording;
using test::MakeWave;
using test::TempDir;
using test::WriteBytes;

// The input must hold at least header.size() bytes, as nothing is checked before the copy.
WaveHeader HeaderOf(const std::vector<uint8_t>& bytes) {
  WaveHeader header{};
  std::copy_n(bytes.begin(), header.size(), header.begin());
  return header;
}

// Each case damages one tag of a valid header. The lower-case and upper-case variants show that
// the comparison is exact, and "LIST" at 36 that another chunk before the samples is refused.
TEST(CheckWaveHeader, NeedsAllFourTagsAtTheirOffsets) {
  const auto good = test::MakeWaveHeader(36, 0);
  EXPECT_TRUE(CheckWaveHeader(HeaderOf(good)));
  struct Case {
    size_t at;
    const char* bytes;
  } cases[] = {{0, "riff"}, {0, "RIFX"}, {8, "WAVF"}, {12, "fmt_"}, {36, "DATA"}, {36, "LIST"}};
  for (const auto& c : cases) {
    auto bad = good;
    std::copy_n(c.bytes, 4, bad.begin() + static_cast<long>(c.at));
    EXPECT_FALSE(CheckWaveHeader(HeaderOf(bad))) << c.bytes << " at " << c.at;
  }
}

// Both rules on the same file: the lenient one through the file reader, the strict one
// on the bytes a strict caller reads.
struct RuleCase {
  // Becomes part of the generated test name, so it must be unique and hold just letters, digits or
  // underscores.
  const char* name;
  uint32_t length;
  std::string firmware;
  size_t blockBytes;  // block bytes present in the file
  bool lenient;
  // The length after reading, which may differ from the stored one: a stored 176 becomes 244 when
  // the identification is present. Not compared when the block is refused.
  uint32_t lenientLength;
  bool lenientKeepsDate;
  bool strict;
  uint32_t strictLength;
  bool strictKeepsDate;
};

// The parameterised cases run under the prefix "Cases/", which keeps them apart from the plain
// tests of the same suite name below.
class RecorderBlockRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RecorderBlockRules, AcceptAndClearAsTheRecorderModelsNeed) {
  const RuleCase& c = GetParam();
  BlockFields f;
  f.length = c.length;
  f.firmware = c.firmware;
  TempDir dir;
  const std::string path = dir.File("rec.wav");
  // A block cut short is where the file ends.
  bool cutShort = c.blockBytes < 244 && c.blockBytes < c.length;
  // With sample bytes behind a shortened block, the reader would take them for the rest of the
  // block, and cases such as Read64 would no longer test a short read.
  WriteBytes(path, MakeRecording(f, c.blockBytes, cutShort ? 0 : 100));

  RecorderBlock lenient = ReadRecorderBlock(path);
  // A length of zero is how a refused block is recognised; the else branch below also demands that
  // no byte of it is left over.
  bool lenientPassed = RecorderBlockLength(lenient) != 0;
  EXPECT_EQ(lenientPassed, c.lenient);
  if (lenientPassed) {
    EXPECT_EQ(RecorderBlockLength(lenient), c.lenientLength);
    EXPECT_EQ(BlockText(lenient, kRecordingDateOffset) == f.date, c.lenientKeepsDate);
  } else {
    EXPECT_TRUE(std::all_of(lenient.begin(), lenient.end(), [](uint8_t b) { return b == 0; }));
  }

  RecorderBlock strict{};
  auto block = MakeBlock(f, c.blockBytes);
  // The generated block may be longer or shorter than the array, so the copy is limited to the
  // smaller of the two; the rest stays zero.
  size_t read = std::min(block.size(), strict.size());
  std::copy_n(block.begin(), read, strict.begin());
  // The check also edits the block in place, so the length and the date compared below are those
  // after clearing.
  EXPECT_EQ(CheckRecorderBlock(read, strict), c.strict);
  EXPECT_EQ(LoadFileInfo(path).ok, c.strict);
  if (c.strict) {
    EXPECT_EQ(RecorderBlockLength(strict), c.strictLength);
    EXPECT_EQ(BlockText(strict, kRecordingDateOffset) == f.date, c.strictKeepsDate);
  }
}

const std::string kId6200 = test::kTk6200Id;
const std::string kId310 = test::kTk310Id;

// The cases sit on both sides of each limit: a stored length of 33 passes and 32 fails, 1023
// passes and 1024 fails, and 65 block bytes read suffice where 64 do not. Short310 shows the rules
// part: the lenient one raises 176 to 244 and keeps the date, the strict one stays at 176 and
// loses it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecorderBlockRules,
    ::testing::Values(
        RuleCase{"Long6200", 244, kId6200, 244, true, 244, true, true, 244, true},
        RuleCase{"Long310", 244, kId310, 244, true, 244, true, false, 0, false},
        RuleCase{"ShortPlain", 176, "", 244, true, 176, false, true, 176, false},
        RuleCase{"Short6200", 176, kId6200, 244, true, 244, true, true, 176, true},
        RuleCase{"Short310", 176, kId310, 244, true, 244, true, true, 176, false},
        // The lenient rule looks at ten bytes of the identification, the strict at eleven.
        RuleCase{"Short6200OtherVersion", 176, "TK6200   V2.0", 244, true, 244, true, true, 176,
                 false},
        RuleCase{"Length33", 33, kId6200, 244, true, 33, false, true, 33, false},
        RuleCase{"Length32", 32, kId6200, 244, false, 0, false, false, 0, false},
        RuleCase{"Length1023", 1023, kId6200, 1023, true, 1023, true, true, 1023, true},
        RuleCase{"Length1024", 1024, kId6200, 1024, false, 0, false, false, 0, false},
        RuleCase{"Length1023NoId", 1023, "XK6200", 1023, false, 0, false, false, 0, false},
        RuleCase{"Length500NoId", 500, "", 500, false, 0, false, false, 0, false},
        RuleCase{"Read65", 100, kId6200, 65, true, 100, false, true, 100, false},
        RuleCase{"Read64", 100, kId6200, 64, false, 0, false, false, 0, false},
        RuleCase{"TruncatedLongBlock", 244, kId6200, 150, false, 0, false, false, 0, false}),
    [](const auto& param) { return std::string(param.param.name); });

// Lengths above 176 need the identification, but the bytes beyond the stored length are cleared
// first. The limits differ by one, 202 and 203, because the lenient rule compares ten bytes of the
// identification and the strict one eleven.
TEST(RecorderBlockRules, ClearingFromTheLengthDestroysTheIdentification) {
  for (uint32_t length = 177; length <= 204; ++length) {
    BlockFields f;
    f.length = length;
    RecorderBlock block{};
    auto bytes = MakeBlock(f);
    std::copy(bytes.begin(), bytes.end(), block.begin());
    // The temporary recording lives until the end of the full expression, so the pointer from
    // data() stays valid during the nested call.
    bool lenient = RecorderBlockLength(
                       LenientRecorderBlock(MakeRecording(f, 244, 0).data(), kLeadingBytes)) != 0;
    EXPECT_EQ(lenient, length >= 202) << "lenient, L=" << length;
    EXPECT_EQ(CheckRecorderBlock(244, block), length >= 203) << "strict, L=" << length;
  }
}

TEST(RecorderBlockRules, ForeignFilesAreNoRecordings) {
  TempDir dir;
  auto plain = MakeWave(test::MakeSamples(2000));
  // Little-endian, 0x10 0x27 gives 0x2710, which is 10000 in the low half of the word.
  plain[44] = 0x10;  // first payload word reads as a length far above 1023
  plain[45] = 0x27;
  const auto recording = MakeRecording(BlockFields{});
  auto fmt18 = recording;
  // A format chunk of 18 bytes is legal in a WAV file, but it moves the following tag by two
  // bytes, and the header check looks for it at 36.
  test::PutLe32(fmt18, 16, 18);
  fmt18.insert(fmt18.begin() + 36, {0, 0});  // "data" now at 38
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"plain.wav", plain},
      {"notes.txt", std::vector<uint8_t>(400, 'x')},
      {"empty.wav", {}},
      {"header43.wav", std::vector<uint8_t>(recording.begin(), recording.begin() + 43)},
      {"header44.wav", test::MakeWaveHeader(36, 0)},
      {"fmt18.wav", fmt18},
  };
  for (const auto& c : cases) {
    const std::string path = dir.File(c.name);
    WriteBytes(path, c.bytes);
    DataFileHeader header = ReadDataFileHeader(path);
    EXPECT_FALSE(header.present) << c.name;
    // The path is filled in even when the file is refused.
    EXPECT_EQ(header.path, path);
    EXPECT_TRUE(header.recorderFileName.empty() && header.firmware.empty()) << c.name;
    FileInfoLoad load = LoadFileInfo(path);
    EXPECT_FALSE(load.ok) << c.name;
    EXPECT_EQ(load.message, "File '" + path + "' has NOT the format of a TK6200 data file!");
  }
  EXPECT_FALSE(ReadDataFileHeader(dir.File("missing.wav")).present);
  EXPECT_FALSE(ReadDataFileHeader(dir.Path().string()).present);  // a folder
}

TEST(ReadDataFileHeader, TakesTheTextsApart) {
  TempDir dir;
  const std::string path = dir.File("rec.wav");
  BlockFields f;
  f.date = "100315 12:34:56";
  WriteBytes(path, MakeRecording(f));
  DataFileHeader h = ReadDataFileHeader(path);
  EXPECT_TRUE(h.present);
  EXPECT_EQ(h.path, path);
  EXPECT_EQ(h.recorderFileName, "R0001.WAV");
  EXPECT_EQ(h.recordingDate, "100315 12:34:56");
  EXPECT_EQ(h.recordingDateText, "2010-03-15 12:34:56");
  EXPECT_EQ(h.gpsTime, "12:34:56");
  EXPECT_EQ(h.gpsLatitude, "N 52 31.456");
  EXPECT_EQ(h.gpsLongitude, "E 013 24.123");
  EXPECT_EQ(h.firmware, test::kTk6200Id);
}

// A text ends at the first zero byte, not at the end of its field. A full GPS time therefore runs
// on into the longitude and a full recorder name into the date, while the firmware stops at the
// block's end and does not reach the samples.
TEST(ReadDataFileHeader, TextsWithoutZeroRunIntoTheNextFieldAndEndAtTheBlockEnd) {
  TempDir dir;
  const std::string path = dir.File("rec.wav");
  BlockFields f;
  f.gpsTime = std::string(32, 'T');
  f.recorderName = "ABCDEFGHIJKLMNOP";  // fills its 16 bytes
  f.date = "100315123456";
  f.firmware = "TK6200   V1" + std::string(37, 'F');  // all 48 bytes, no zero
  WriteBytes(path, MakeRecording(f));
  DataFileHeader h = ReadDataFileHeader(path);
  EXPECT_EQ(h.gpsTime, std::string(32, 'T') + "E 013 24.123");
  EXPECT_EQ(h.recorderFileName, "ABCDEFGHIJKLMNOP100315123456");
  EXPECT_EQ(h.firmware, f.firmware);
}

TEST(ReadDataFileHeader, ShortBlockKeepsTwelveCharactersOfTheName) {
  TempDir dir;
  const std::string path = dir.File("rec.wav");
  BlockFields f;
  f.length = 176;
  // With an identification here the lenient rule would raise the length to 244 and keep the whole
  // name and the date.
  f.firmware = "";
  f.recorderName = "ABCDEFGHIJKLMNOP";
  WriteBytes(path, MakeRecording(f));
  DataFileHeader h = ReadDataFileHeader(path);
  EXPECT_TRUE(h.present);
  EXPECT_EQ(h.recorderFileName, "ABCDEFGHIJKL");
  EXPECT_EQ(h.recordingDate, "");
  EXPECT_EQ(h.recordingDateText, "");
  EXPECT_EQ(h.firmware, "");
}

// An empty name makes the whole header count as absent, so the GPS time and firmware are dropped
// although the block holds them.
TEST(ReadDataFileHeader, EmptyRecorderNameIsNotPresent) {
  TempDir dir;
  const std::string path = dir.File("rec.wav");
  BlockFields f;
  f.recorderName = "";
  WriteBytes(path, MakeRecording(f));
  DataFileHeader h = ReadDataFileHeader(path);
  EXPECT_FALSE(h.present);
  EXPECT_EQ(h.gpsTime, "");
  EXPECT_EQ(h.firmware, "");
  EXPECT_EQ(h.recordingDateText, "");
}

// Texts under six characters come back unchanged. Longer ones are cut into pairs without a check
// for digits, so "10031:" becomes "2010-03-1:". An incomplete pair of a plain digit time is
// dropped: "10031512345" loses its last 5 and shows 12:34.
TEST(FormatRecordingDate, DisplayForms) {
  struct Case {
    const char* raw;
    const char* shown;
  } cases[] = {
      {"100315123456", "2010-03-15 12:34:56"},
      {"1003151234", "2010-03-15 12:34"},
      {"10031512345", "2010-03-15 12:34"},
      {"100315", "2010-03-15"},
      {"100315123", "2010-03-15"},
      {"10031512345678", "2010-03-15 12:34:56"},  // beyond twelve dropped
      {"100315 12:34:56", "2010-03-15 12:34:56"},
      {"100315T12:34", "2010-03-15T12:34"},
      {"10031:", "2010-03-1:"},
      {"100315:", "2010-03-15"},
      {"100315 :", "2010-03-15 :"},
      {"1003", "1003"},
      {"10:3", "10:3"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatRecordingDate(c.raw), c.shown) << c.raw;
}

}  // namespace
}  // namespace tk6200
