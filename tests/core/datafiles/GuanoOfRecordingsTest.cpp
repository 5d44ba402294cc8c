// The GUANO chunk of cleaned copies, byte for byte, for every kind of recorder block the
// field brings, each copy also read by an independent GUANO reader (tests/tools).
#include <gtest/gtest.h>
#include <utime.h>

#include <string>
#include <vector>

#include "core/datafiles/RecordingFixture.h"
#include "datafiles/CleanFile.h"
#include "datafiles/Guano.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

using test::TempDir;

// 2010-03-15T13:34:56Z: the source's modification time, the time of a recording whose
// block has no usable date.
constexpr int64_t kModified = 1268660096;
constexpr size_t kSampleBytes = 768;  // 384 frames of 16-bit mono at 384 kHz: 0.001 s

// One source recording and the text expected from it. The expected text has no padding; the test
// adds the blank itself where the length is odd.
struct BlockCase {
  const char* name;
  test::BlockFields fields;
  // May exceed the length stored in the fields: a block with a stored length of 176 can still
  // bring 244 bytes.
  size_t blockBytes;     // block bytes in the file
  const char* timeZone;  // --tz, nullptr for none
  std::string guano;     // the chunk's text, expected byte for byte
};

// Length and firmware keep the fixture's defaults, which kHead relies on; cases that need others
// change them afterwards.
test::BlockFields Fields(const char* date, const char* gpsTime, const char* latitude,
                         const char* longitude, const char* name = "R0001.WAV") {
  test::BlockFields f;
  f.date = date;
  f.gpsTime = gpsTime;
  f.latitude = latitude;
  f.longitude = longitude;
  f.recorderName = name;
  return f;
}

// The opening lines for blocks with the default firmware text. A block without one has no
// "Firmware Version" line, so that case spells out its own opening.
const std::string kHead =
    "GUANO|Version: 1.0\nMake: Orvanet\nModel: TK6200\n"
    "Firmware Version: TK6200   V1.23 2010-02-01\n";
const std::string kSamples = "Samplerate: 384000\nLength: 0.001\n";

// The UTC offset comes from the recorder's clock less the GPS time where the date is precise
// enough, otherwise from the user's zone. A timestamp that is not exact to the second adds the raw
// date, if there is one, and a line naming the source.
std::vector<BlockCase> Cases() {
  std::vector<BlockCase> cases;
  // The difference 12:34:56 - 12:34:56 gives +00:00. Minutes become decimal degrees: 52 + 31.456 /
  // 60 = 52.524267, and 13 + 24.123 / 60 = 13.40205 without a trailing zero.
  cases.push_back({"GPS time equal to the clock: UTC",
                   Fields("100315123456", "12:34:56", "N 52 31.456", "E 013 24.123"), 244, nullptr,
                   kHead +
                       "Timestamp: 2010-03-15T12:34:56+00:00\nLoc Position: 52.524267 13.40205\n"
                       "Original Filename: R0001.WAV\n" +
                       kSamples + "ORV|GPS Time: 12:34:56\n"});
  // 22:34:56 less 20:34:56 gives +02:00. The literals are split after \xB0 because a hex escape
  // takes in all hex digits that follow, and the 3 or 2 of the minutes would become part of it.
  cases.push_back({"summer time, degree signs in the code page",
                   Fields("100715223456", "20:34:56",
                          "N 52\xB0"
                          "31.450'",
                          "E 013\xB0"
                          "24.120'"),
                   244, "-05:00",  // the block's GPS time wins over the user's zone
                   kHead +
                       "Timestamp: 2010-07-15T22:34:56+02:00\nLoc Position: 52.524167 13.402\n"
                       "Original Filename: R0001.WAV\n" +
                       kSamples + "ORV|GPS Time: 20:34:56\n"});
  // 23:59:58 less 13:59:58 gives +10:00. S and W make the values negative whether the letter
  // stands before or after the number: 33 + 52 / 60 becomes -33.866667.
  cases.push_back({"colon date, southern and western, hemisphere last",
                   Fields("100315 23:59:58", "13:59:58", "33 52.000 S", "151 12.500 W"), 244,
                   nullptr,
                   kHead +
                       "Timestamp: 2010-03-15T23:59:58+10:00\n"
                       "Loc Position: -33.866667 -151.208333\nOriginal Filename: R0001.WAV\n" +
                       kSamples + "ORV|GPS Time: 13:59:58\n"});
  // 01:30 less 06:30 gives -05:00. The GPS time may come without colons and is passed on as
  // written.
  cases.push_back({"west of Greenwich past midnight UTC",
                   Fields("100316013000", "063000", "N 40 42.768", "W 074 00.360"), 244, nullptr,
                   kHead +
                       "Timestamp: 2010-03-16T01:30:00-05:00\nLoc Position: 40.7128 -74.006\n"
                       "Original Filename: R0001.WAV\n" +
                       kSamples + "ORV|GPS Time: 063000\n"});
  // The clock reads 12:34 with unknown seconds, taken as 00, so the difference to 11:34:10 is 59
  // min 50 s. It must be rounded to +01:00 rather than rejected or used as it is.
  cases.push_back({"time to the minute, decimal degrees",
                   Fields("1003151234", "11:34:10", "N 52.524167", "E 13.402"), 244, nullptr,
                   kHead +
                       "Timestamp: 2010-03-15T12:34:00+01:00\nLoc Position: 52.524167 13.402\n"
                       "Original Filename: R0001.WAV\n" +
                       kSamples +
                       "ORV|GPS Time: 11:34:10\nORV|Recording Date: 1003151234\n"
                       "ORV|Timestamp Source: recorder clock, to the minute\n"});
  // The hour alone leaves up to an hour open, so a difference of one hour to the GPS proves
  // nothing, and the timestamp carries no offset.
  cases.push_back({"time to the hour: no offset from the GPS, none given",
                   Fields("10031512", "11:00:00", "N 52 31.456", "E 013 24.123"), 244, nullptr,
                   kHead +
                       "Timestamp: 2010-03-15T12:00:00\nLoc Position: 52.524267 13.40205\n"
                       "Original Filename: R0001.WAV\n" +
                       kSamples +
                       "ORV|GPS Time: 11:00:00\nORV|Recording Date: 10031512\n"
                       "ORV|Timestamp Source: recorder clock, to the hour\n"});
  // A date without a time becomes midnight, with the winter offset of the named zone. Positions
  // that cannot be parsed give no "Loc Position" but are kept as raw texts.
  cases.push_back({"date only, zone from the user, no fix",
                   Fields("100315", "", "no fix", "no fix"), 244, "Europe/Berlin",
                   kHead + "Timestamp: 2010-03-15T00:00:00+01:00\nOriginal Filename: R0001.WAV\n" +
                       kSamples +
                       "ORV|GPS Latitude: no fix\nORV|GPS Longitude: no fix\n"
                       "ORV|Recording Date: 100315\n"
                       "ORV|Timestamp Source: recorder clock, date only\n"});
  // The same zone gives +02:00 in July, so the offset must be looked up for the recording's date.
  // Empty GPS texts leave no lines behind.
  cases.push_back(
      {"no GPS time, summer in the user's zone", Fields("100715223456", "", "", ""), 244,
       "Europe/Berlin",
       kHead + "Timestamp: 2010-07-15T22:34:56+02:00\nOriginal Filename: R0001.WAV\n" + kSamples});
  // Month 13 makes the date unusable. The file's time, 13:34:56 UTC, is shown in the user's
  // offset: 13:34:56 + 5:30 = 19:04:56. The GPS time is still passed on but no longer serves for
  // the offset.
  cases.push_back({"impossible date: the file's time in the user's offset",
                   Fields("101315123456", "12:34:56", "N 52 31.456", "E 013 24.123"), 244, "+05:30",
                   kHead +
                       "Timestamp: 2010-03-15T19:04:56+05:30\nLoc Position: 52.524267 13.40205\n"
                       "Original Filename: R0001.WAV\n" +
                       kSamples +
                       "ORV|GPS Time: 12:34:56\nORV|Recording Date: 101315123456\n"
                       "ORV|Timestamp Source: file modification time\n"});
  {
    // The short block: no date, no firmware, a name of at most twelve characters.
    test::BlockFields f = Fields("", "12:50:00", "N 52 31.500", "E 013 24.200", "R0003.WAV");
    f.length = 176;
    // Without the identification the block stays at 176 bytes and the date is lost, so the
    // timestamp is the file's time, in UTC because no zone is given.
    f.firmware = "";
    cases.push_back({"176-byte block without a date", f, 176, nullptr,
                     "GUANO|Version: 1.0\nMake: Orvanet\nModel: TK6200\n"
                     "Timestamp: 2010-03-15T13:34:56Z\nLoc Position: 52.525 13.403333\n"
                     "Original Filename: R0003.WAV\n" +
                         kSamples +
                         "ORV|GPS Time: 12:50:00\n"
                         "ORV|Timestamp Source: file modification time\n"});
  }
  {
    // A short block that carries the identification keeps its date and firmware; its
    // samples start after 176 bytes.
    test::BlockFields f = Fields("100315123456", "12:34:56", "S 1 0.6", "W 0 0.06");
    f.length = 176;
    // The 244 - 176 = 68 bytes after the stored length count as samples: (768 + 68) / 2 = 418
    // frames, and 418 / 384000 = 0.001089 s. The position tests the sign with zero degrees: W 0
    // 0.06 must give -0.001, although the whole degrees alone would lose the minus.
    cases.push_back({"176-byte block with the identification", f, 244, nullptr,
                     kHead + "Timestamp: 2010-03-15T12:34:56+00:00\nLoc Position: -1.01 -0.001\n"
                             "Original Filename: R0001.WAV\n"
                             "Samplerate: 384000\nLength: 0.001089\nORV|GPS Time: 12:34:56\n"});
  }
  // The name fills its field without a closing zero. It must stop there, unlike the text from
  // ReadDataFileHeader, which runs on into the date.
  cases.push_back(
      {"a name of sixteen characters ends at its field",
       Fields("100315123456", "12:34:56", "N 52 31.456", "E 013 24.123", "ABCDEFGHIJKL.WAV"), 244,
       nullptr,
       kHead +
           "Timestamp: 2010-03-15T12:34:56+00:00\nLoc Position: 52.524267 13.40205\n"
           "Original Filename: ABCDEFGHIJKL.WAV\n" +
           kSamples + "ORV|GPS Time: 12:34:56\n"});
  // Byte 0xFC becomes the UTF-8 pair C3 BC, and the blanks at both ends are removed.
  cases.push_back({"a name in the code page, blanks around it",
                   Fields("100315123456", "12:34:56", "N 52 31.456", "E 013 24.123",
                          " N\xFC"
                          "1.WAV "),
                   244, nullptr,
                   kHead +
                       "Timestamp: 2010-03-15T12:34:56+00:00\nLoc Position: 52.524267 13.40205\n"
                       "Original Filename: N\xC3\xBC"
                       "1.WAV\n" +
                       kSamples + "ORV|GPS Time: 12:34:56\n"});
  return cases;
}

// The body of the copy's "guan" chunk: the last chunk, after the data and its pad byte.
std::string GuanoBodyOf(const std::vector<uint8_t>& copy) {
  const uint32_t data = test::GetLe32(copy, 40);
  // The copy has a plain 44-byte header with the data size at offset 40; the lowest bit of that
  // size adds the pad byte of an odd data chunk.
  size_t at = 44 + data + (data & 1u);
  // The length is tested first, so a copy without the chunk gives an empty string and a failed
  // comparison instead of a read beyond the end.
  if (at + 8 > copy.size() || std::string(copy.begin() + at, copy.begin() + at + 4) != "guan")
    return {};
  const uint32_t size = test::GetLe32(copy, at + 4);
  return std::string(copy.begin() + at + 8, copy.begin() + at + 8 + size);
}

// What the independent reader prints for the text: "key<TAB>value" per line.
std::string ReaderLines(const std::string& guano) {
  std::string lines;
  for (const GuanoField& field : ParseGuanoText(guano))
    lines += field.key + "\t" + field.value + "\n";
  return lines;
}

TEST(GuanoOfRecordings, EveryBlockGivesValidGuanoByteForByte) {
  TempDir dir;
  std::vector<std::string> copies;
  std::string expectedByReader;
  for (const BlockCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string source = dir.File("SRC" + std::to_string(copies.size()) + ".WAV");
    const std::string copy = dir.File("CLEAN" + std::to_string(copies.size()) + ".WAV");
    test::WriteBytes(source, test::MakeRecording(c.fields, c.blockBytes, kSampleBytes));
    // Set after the file is written, since writing would change the time again. The cases that
    // fall back on the modification time depend on it.
    utimbuf times{static_cast<time_t>(kModified), static_cast<time_t>(kModified)};
    ASSERT_EQ(::utime(source.c_str(), &times), 0);
    GuanoSettings settings;
    if (c.timeZone != nullptr) {
      std::string message;
      settings.timeZone = ParseTimeZoneSetting(c.timeZone, &message);
#ifdef _WIN32
      if (!settings.timeZone) continue;  // zone names need the system's database
#endif
      ASSERT_TRUE(settings.timeZone.has_value()) << message;
    }
    CleanResult result = CleanDataFile(source, copy, true, CleanMetadata::kGuano, {}, settings);
    ASSERT_TRUE(result.ok) << result.message;
    // An odd text is padded inside the chunk with a blank, as GUANO asks.
    EXPECT_EQ(GuanoBodyOf(test::ReadBytes(copy)), c.guano + (c.guano.size() % 2 ? " " : ""));
    std::string message;
    // The text previewed from the source must equal the one in the copy, except for the padding
    // blank, which belongs to the chunk.
    auto shown = GuanoOfCleanedCopy(source, &message, settings);
    ASSERT_TRUE(shown.has_value()) << message;
    EXPECT_EQ(GuanoText(*shown), c.guano);
    copies.push_back(copy);
    // The reader prints a heading line for each file. Copies and expected output grow in the same
    // step, so their order agrees in the comparison at the end.
    expectedByReader += "==> " + copy + "\n" + ReaderLines(c.guano);
  }
#ifndef _WIN32
  // Skipping ends the test here, after the byte comparisons of all cases have already run.
  if (test::RunCommand("python3 -c 'import re, struct'") != 0) GTEST_SKIP() << "no python3";
  std::string command =
      "python3 " + test::ShellQuote(std::string(TK6200_TEST_TOOLS) + "/guano_reader.py");
  // All copies go to the reader in one run, with quoted paths because the shell splits the
  // command.
  for (const std::string& copy : copies) command += " " + test::ShellQuote(copy);
  std::string read;
  EXPECT_EQ(test::RunCommand(command, &read), 0) << read;
  EXPECT_EQ(read, expectedByReader);
#endif
}

}  // namespace
}  // namespace tk6200
