#include <gtest/gtest.h>

#include <cmath>

#include "core/datafiles/RecordingFixture.h"
#include "datafiles/Guano.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

using test::TempDir;

}  // namespace

void PrintTo(const GuanoField& field, std::ostream* os) {
  *os << '"' << field.key << ": " << field.value << '"';
}

namespace {

TEST(GuanoTimestamp, EveryDateFormOfTheRecorder) {
  struct Case {
    const char* raw;
    const char* iso;  // nullptr: no timestamp
  } cases[] = {
      {"100315123456", "2010-03-15T12:34:56"},
      {"1003151234", "2010-03-15T12:34"},
      {"10031512", "2010-03-15T12"},
      {"100315", "2010-03-15"},
      {"100315 12:34:56", "2010-03-15T12:34:56"},
      {"100315-12:34", "2010-03-15T12:34"},
      {"080229235959", "2008-02-29T23:59:59"},  // leap day
      {"100315126099", "2010-03-15T12"},        // minutes out of range: as far as valid
      {"090229000000", nullptr},                // no 29 February in 2009
      {"101315123456", nullptr},                // month 13
      {"100300", nullptr},                      // day 0
      {"1003", nullptr},
      {"", nullptr},
      {"AB0315123456", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    auto iso = RecordingTimestamp(c.raw);
    if (c.iso == nullptr) {
      EXPECT_FALSE(iso.has_value()) << *iso;
    } else {
      ASSERT_TRUE(iso.has_value());
      EXPECT_EQ(*iso, c.iso);
    }
  }
}

TEST(GuanoPosition, HemisphereDegreesAndDecimalMinutes) {
  struct Case {
    const char* text;
    bool latitude;
    double degrees;  // NAN: refused
  } cases[] = {
      {"N 52 31.456", true, 52 + 31.456 / 60},
      {"S 33 52.000", true, -(33 + 52.0 / 60)},
      {"E 013 24.123", false, 13 + 24.123 / 60},
      {"W 0 7.5", false, -0.125},
      {"52 31.456 N", true, 52 + 31.456 / 60},
      {"n 52 31.456", true, 52 + 31.456 / 60},
      {"N 52.5", true, 52.5},
      {"W 179 59.999", false, -(179 + 59.999 / 60)},
      {"N 91 00.000", true, NAN},
      {"N 52 60.000", true, NAN},
      {"E 52 31.456", true, NAN},  // a longitude where a latitude belongs
      {"52 31.456", true, NAN},    // no hemisphere: the sign would be a guess
      {"N 52 31.4.5", true, NAN},
      {"N", true, NAN},
      {"", false, NAN},
      {"N 5a 31", true, NAN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto value = c.latitude ? ParseLatitude(c.text) : ParseLongitude(c.text);
    if (std::isnan(c.degrees)) {
      EXPECT_FALSE(value.has_value());
    } else {
      ASSERT_TRUE(value.has_value());
      EXPECT_NEAR(*value, c.degrees, 1e-9);
    }
  }
  EXPECT_EQ(DegreesText(52 + 31.456 / 60), "52.524267");
  EXPECT_EQ(DegreesText(13 + 24.123 / 60), "13.40205");
  EXPECT_EQ(DegreesText(-0.125), "-0.125");
  EXPECT_EQ(DegreesText(-0.0000001), "0");
}

TEST(GuanoFieldsOfARecording, OnlyWhatTheBlockHolds) {
  test::BlockFields f;  // N 52 31.456 / E 013 24.123, 2010-03-15 12:34:56, TK6200 firmware
  f.recorderName = "R0001.WAV";
  RecorderBlock block{};
  auto bytes = test::MakeBlock(f);
  std::copy(bytes.begin(), bytes.end(), block.begin());
  DataFileHeader header = ParseRecorderBlock("x.wav", block);
  WaveFormat format{1, 384000, 2, 16};
  GuanoFields fields = BuildGuanoFields(header, format, 768000);  // 384000 samples: 1 s
  EXPECT_EQ(fields, (GuanoFields{{"GUANO|Version", "1.0"},
                                 {"Make", "Orvanet"},
                                 {"Model", "TK6200"},
                                 {"Firmware Version", "TK6200   V1.23 2010-02-01"},
                                 {"Timestamp", "2010-03-15T12:34:56"},
                                 {"Loc Position", "52.524267 13.40205"},
                                 {"Original Filename", "R0001.WAV"},
                                 {"Samplerate", "384000"},
                                 {"Length", "1"},
                                 {"ORV|GPS Time", "12:34:56"}}));

  // A block without a date, firmware or a readable position keeps the raw texts under our
  // own namespace and claims nothing it does not hold; names become UTF-8.
  f.length = 176;
  f.latitude = "no fix";
  f.recorderName =
      "N\xFC"
      "1.WAV";
  f.gpsTime = "";
  f.firmware = "none";  // no identification: the reader clears the bytes from 176 on
  bytes = test::MakeBlock(f);
  std::copy(bytes.begin(), bytes.end(), block.begin());
  header = ParseRecorderBlock("x.wav", LenientRecorderBlock(test::MakeWave(bytes).data(), 288));
  fields = BuildGuanoFields(header, WaveFormat{}, 0);
  EXPECT_EQ(fields, (GuanoFields{{"GUANO|Version", "1.0"},
                                 {"Original Filename",
                                  "N\xC3\xBC"
                                  "1.WAV"},
                                 {"ORV|GPS Latitude", "no fix"},
                                 {"ORV|GPS Longitude", "E 013 24.123"}}));
}

TEST(GuanoChunk, EvenLengthAndReadBack) {
  GuanoFields fields{
      {"GUANO|Version", "1.0"}, {"Make", "TK"}, {"Timestamp", "2010-03-15T12:34:56"}};
  std::string chunk = GuanoChunk(fields);
  std::string body = "GUANO|Version: 1.0\nMake: TK\nTimestamp: 2010-03-15T12:34:56\n";
  ASSERT_EQ(body.size() % 2, 1u);
  EXPECT_EQ(chunk.size(), 8 + body.size() + 1);
  EXPECT_EQ(chunk.substr(0, 4), "guan");
  EXPECT_EQ(test::GetLe32(std::vector<uint8_t>(chunk.begin(), chunk.end()), 4), body.size());
  EXPECT_EQ(chunk.substr(8, body.size()), body);
  EXPECT_EQ(chunk.back(), '\0');
  EXPECT_EQ(ParseGuanoText(body), fields);
  // Whitespace around keys and values goes; a repeated key keeps its last value.
  EXPECT_EQ(ParseGuanoText(" Make :  Orvanet \r\nno colon\nMake: X\n"),
            (GuanoFields{{"Make", "X"}}));
}

TEST(GuanoChunk, FoundByWalkingTheChunksOfAFile) {
  TempDir dir;
  auto wave = test::MakeWave(test::MakeSamples(11));  // odd data: a pad byte follows
  wave.push_back(0);
  std::string chunk = GuanoChunk({{"GUANO|Version", "1.0"}, {"Make", "Orvanet"}});
  std::string path = dir.File("a.wav");
  auto withChunk = wave;
  withChunk.insert(withChunk.end(), chunk.begin(), chunk.end());
  test::WriteBytes(path, withChunk);
  auto fields = ReadGuanoFields(path);
  ASSERT_TRUE(fields.has_value());
  EXPECT_EQ(fields->size(), 2u);

  test::WriteBytes(path, wave);
  EXPECT_FALSE(ReadGuanoFields(path).has_value());
  // A chunk that claims more than the file holds is not read.
  auto lying = withChunk;
  test::PutLe32(lying, wave.size() + 4, 100000);
  test::WriteBytes(path, lying);
  EXPECT_FALSE(ReadGuanoFields(path).has_value());
  EXPECT_FALSE(ReadGuanoFields(dir.File("missing.wav")).has_value());
}

}  // namespace
}  // namespace tk6200
