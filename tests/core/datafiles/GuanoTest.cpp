/*
 * Checks the GUANO metadata code from text to file: positions are read into signed degrees, a
 * recorder block is turned into fields, text supplied by the user is checked, and fields are
 * packed into a chunk and read back. The position and user-field tests walk tables in which NAN or
 * a null key marks input that must be refused. The chunk tests go both ways, first in memory and
 * then through a wave file in a temporary folder, rewritten with the chunk present, absent and
 * damaged.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/datafiles/RecordingFixture.h"
#include "datafiles/Guano.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

using test::TempDir;

}  // namespace

// GoogleTest finds this printer through the namespace of GuanoField, so it has to stand in tk6200
// itself; inside the unnamed namespace the lookup would pass it by. That is why the unnamed
// namespace closes above and opens again below.
void PrintTo(const GuanoField& field, std::ostream* os) {
  *os << '"' << field.key << ": " << field.value << '"';
}

namespace {

TEST(GuanoPosition, EveryFormTheRecorderWrites) {
  struct Case {
    // A \x escape takes in every hex digit after it, so literals are split behind such a byte:
    // \xB0 directly followed by 31 would be read as one number too large for a char.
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
      {"52.5S", true, -52.5},
      {"W 179 59.999", false, -(179 + 59.999 / 60)},
      // The degree sign as the recorder's byte and as UTF-8, minute and second marks.
      {"N 52\xB0"
       "31.450'",
       true, 52 + 31.45 / 60},
      {"N 52\xC2\xB0"
       "31.450'",
       true, 52 + 31.45 / 60},
      {"52\xB0"
       "31.450'S",
       true, -(52 + 31.45 / 60)},
      {"W013\xB0"
       "24,5'",
       false, -(13 + 24.5 / 60)},
      {"N 52\xB0"
       "31'27\"",
       true, 52 + 31.0 / 60 + 27.0 / 3600},
      {"N 91 00.000", true, NAN},
      {"N 52 60.000", true, NAN},
      {"N 52 30 60", true, NAN},
      {"N 52.5 30", true, NAN},    // decimal degrees followed by minutes
      {"E 52 31.456", true, NAN},  // a longitude where a latitude belongs
      {"52 31.456", true, NAN},    // no hemisphere: the sign would be a guess
      {"N 52 31.456 S", true, NAN},
      {"N 52 31.4.5", true, NAN},
      {"N", true, NAN},
      {"", false, NAN},
      {"N 5a 31", true, NAN},
      {"N 52\xE9"
       "31",
       true, NAN},  // a byte that is no sign of a position
      {"N 1 2 3 4", true, NAN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto value = c.latitude ? ParseLatitude(c.text) : ParseLongitude(c.text);
    // NAN compares unequal even to itself, so the refused rows need isnan.
    if (std::isnan(c.degrees)) {
      // The streamed *value is evaluated only when the expectation fails, and then the optional
      // does hold a value.
      EXPECT_FALSE(value.has_value()) << *value;
    } else {
      ASSERT_TRUE(value.has_value());
      EXPECT_NEAR(*value, c.degrees, 1e-9);
    }
  }
  // Six decimals, rounded, with trailing zeros dropped: 52.5242666... gives 52.524267 and
  // 13.402050 gives 13.40205. A value that rounds to zero loses its minus sign too.
  EXPECT_EQ(DegreesText(52 + 31.456 / 60), "52.524267");
  EXPECT_EQ(DegreesText(13 + 24.123 / 60), "13.40205");
  EXPECT_EQ(DegreesText(-0.125), "-0.125");
  EXPECT_EQ(DegreesText(-0.0000001), "0");
}

// Make is already among the built fields, so its new value lands in place at index 1; Note and the
// site name are new keys and follow at the end in the order of the settings.
TEST(GuanoFieldsOfARecording, SurveyFieldsReplaceTheirKeyOrComeLast) {
  test::BlockFields f;
  RecorderBlock block{};
  auto bytes = test::MakeBlock(f);
  std::copy(bytes.begin(), bytes.end(), block.begin());
  GuanoSettings settings;
  settings.survey = {
      {"Note", "first night"}, {"Make", "Orvanet GmbH"}, {"NABat|Site Name", "Pond"}};
  GuanoFields fields = BuildGuanoFields(block, WaveFormat{}, 0, std::nullopt, settings);
  ASSERT_GE(fields.size(), 3u);
  EXPECT_EQ(fields[0], (GuanoField{"GUANO|Version", "1.0"}));
  EXPECT_EQ(fields[1], (GuanoField{"Make", "Orvanet GmbH"}));
  EXPECT_EQ(fields[fields.size() - 2], (GuanoField{"Note", "first night"}));
  EXPECT_EQ(fields.back(), (GuanoField{"NABat|Site Name", "Pond"}));
}

// The text is split at the first colon and both halves are trimmed. A backslash followed by n
// stays as those two characters.
TEST(GuanoUserFields, CheckedBeforeTheyAreWritten) {
  struct Case {
    const char* text;
    const char* key;  // nullptr: refused
    const char* value;
  } cases[] = {
      {"NABat|Site Name: Pond 4", "NABat|Site Name", "Pond 4"},
      {"  Note :  two\\nlines  ", "Note", "two\\nlines"},
      {"Loc Position: 52.5 13.4", "Loc Position", "52.5 13.4"},
      {"Site: a: b", "Site", "a: b"},  // the first colon ends the key
      {"Name: M\xC3\xBC"
       "ller",
       "Name",
       "M\xC3\xBC"
       "ller"},
      {"no colon", nullptr, nullptr},
      {": value", nullptr, nullptr},
      {"Note:", nullptr, nullptr},
      {"GUANO|Version: 2.0", nullptr, nullptr},
      {"Name: M\xFC"
       "ller",
       nullptr, nullptr},  // Windows-1252, not UTF-8
      {"Note: a\rb", nullptr, nullptr},
      {"|Key: v", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string message;
    auto field = ParseGuanoFieldArgument(c.text, &message);
    if (c.key == nullptr) {
      EXPECT_FALSE(field.has_value());
      EXPECT_FALSE(message.empty());
    } else {
      ASSERT_TRUE(field.has_value()) << message;
      EXPECT_EQ(*field, (GuanoField{c.key, c.value}));
    }
  }
  // The byte order mark, the # line, the blank line and the CR of each line end must leave no
  // trace in the fields, and the second Note replaces the first.
  std::string message;
  auto survey = ParseSurveyText(
      "\xEF\xBB\xBF# site of the night\r\nNABat|Site Name: Pond\r\n\r\nNote: x\nNote: y\n",
      &message);
  ASSERT_TRUE(survey.has_value()) << message;
  EXPECT_EQ(*survey, (GuanoFields{{"NABat|Site Name", "Pond"}, {"Note", "y"}}));
  // One bad line refuses the whole text, even after a good one; lines count from 1.
  EXPECT_FALSE(ParseSurveyText("Note: x\nbroken line\n", &message).has_value());
  EXPECT_EQ(message, "Line 2: Not a 'KEY: VALUE' field: 'broken line'");
}

TEST(GuanoChunk, EvenLengthAndReadBack) {
  GuanoFields fields{
      {"GUANO|Version", "1.0"}, {"Make", "TK"}, {"Timestamp", "2010-03-15T12:34:56"}};
  std::string chunk = GuanoChunk(fields);
  std::string body = "GUANO|Version: 1.0\nMake: TK\nTimestamp: 2010-03-15T12:34:56\n";
  // Guards the premise of the test: the text has 59 bytes, so one blank makes the chunk 8 + 60
  // bytes long.
  ASSERT_EQ(body.size() % 2, 1u);
  // The odd text is padded inside the chunk with a blank, which readers trim.
  EXPECT_EQ(chunk.size(), 8 + body.size() + 1);
  EXPECT_EQ(chunk.substr(0, 4), "guan");
  // The length field counts the padding blank as part of the text.
  EXPECT_EQ(test::GetLe32(std::vector<uint8_t>(chunk.begin(), chunk.end()), 4), body.size() + 1);
  EXPECT_EQ(chunk.substr(8), body + " ");
  EXPECT_EQ(ParseGuanoText(chunk.substr(8)), fields);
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
  // The chunk starts at wave.size(), so its length field lies four bytes further on.
  test::PutLe32(lying, wave.size() + 4, 100000);
  test::WriteBytes(path, lying);
  EXPECT_FALSE(ReadGuanoFields(path).has_value());
  EXPECT_FALSE(ReadGuanoFields(dir.File("missing.wav")).has_value());
}

}  // namespace
}  // namespace tk6200
