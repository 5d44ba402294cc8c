/*
 * Checks the tables behind the profile editor: sampling rates, field labels, byte offsets and the
 * entries of each drop-down list. Trigger-time lists depend on the sampling code, because a time
 * is made of whole blocks whose duration changes with the rate. FieldValueText finds a record's
 * code in those same lists and gives nothing when the code is not listed. The expected tables are
 * written out in full, so any changed text, code or order fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profiles/ProfileTables.h"

namespace tk6200 {
namespace {

struct TriggerListCase {
  const char* name;
  // Codes 0 to 13 have a rate; the cases with 14 and 255 lie beyond the table.
  uint8_t samplingCode;
  std::vector<ListEntry> expected;  // without the manual entry
};

// The item data is the trigger-time index stored in the record, not the position in the list.
// Index 11 reads 30 s at 300 kHz but 31 s at 32 kHz, and low indexes are absent where the rate is
// slow. Times are padded on the left to five characters, so the spaces belong to the expected
// text.
std::vector<TriggerListCase> TriggerListCases() {
  return {
      {"300kHz",
       8,
       {{"Off", 0},
        {"0.4 s", 3},
        {"0.7 s", 4},
        {"  1 s", 5},
        {"  2 s", 6},
        {"  3 s", 7},
        {"  5 s", 8},
        {" 10 s", 9},
        {" 20 s", 10},
        {" 30 s", 11},
        {" 50 s", 12}}},
      {"32kHz",
       0,
       {{"Off", 0},
        {"  2 s", 6},
        {"  4 s", 7},
        {"  6 s", 8},
        {" 10 s", 9},
        {" 20 s", 10},
        {" 31 s", 11},
        {" 51 s", 12}}},
      // 200 ms and 300 ms both need two blocks: index 3 gets no entry.
      {"400kHz",
       10,
       {{"Off", 0},
        {"0.3 s", 2},
        {"0.7 s", 4},
        {"  1 s", 5},
        {"  2 s", 6},
        {"  3 s", 7},
        {"  5 s", 8},
        {" 10 s", 9},
        {" 20 s", 10},
        {" 30 s", 11},
        {" 50 s", 12}}},
      // Two entries read "0.3 s": 256 ms and 341 ms.
      {"768kHz",
       13,
       {{"Off", 0},
        {"0.2 s", 1},
        {"0.3 s", 2},
        {"0.3 s", 3},
        {"0.5 s", 4},
        {"  1 s", 5},
        {"  2 s", 6},
        {"  3 s", 7},
        {"  5 s", 8},
        {" 10 s", 9},
        {" 20 s", 10},
        {" 30 s", 11},
        {" 50 s", 12}}},
      // No rate: nothing but "Off".
      {"code14", 14, {{"Off", 0}}},
      {"code255", 255, {{"Off", 0}}},
  };
}

class TriggerTimeListTest : public ::testing::TestWithParam<TriggerListCase> {};

// The post-trigger list is the pre-trigger list plus "Man" with code 13 at the end. Both ways of
// getting a list, the builder and the lookup by field, must agree.
TEST_P(TriggerTimeListTest, PreListWithoutAndPostListWithManual) {
  const TriggerListCase& c = GetParam();
  EXPECT_EQ(BuildTriggerTimeList(c.samplingCode, false), c.expected);
  std::vector<ListEntry> post = c.expected;
  post.push_back({"Man", 13});
  EXPECT_EQ(BuildTriggerTimeList(c.samplingCode, true), post);
  EXPECT_EQ(ListEntriesFor(ProfileField::kPreTriggerTime, c.samplingCode), c.expected);
  EXPECT_EQ(ListEntriesFor(ProfileField::kPostTriggerTime, c.samplingCode), post);
}

INSTANTIATE_TEST_SUITE_P(Frequencies, TriggerTimeListTest, ::testing::ValuesIn(TriggerListCases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(TriggerTimeListTest, EveryFrequencyStartsAtItsFirstIndexAndNeverRepeatsABlockCount) {
  for (uint8_t code = 0; code < kSamplingFrequencyCount; ++code) {
    const auto list = BuildTriggerTimeList(code, false);
    // Asserted because list[1] is read next; entry 0 is "Off", so a usable rate needs at least one
    // more.
    ASSERT_GE(list.size(), 2u) << "code " << int{code};
    EXPECT_EQ(list[1].itemData, FirstIndexFor(code)) << "code " << int{code};
    EXPECT_EQ(list.back().itemData, 12) << "code " << int{code};
    // Starts at 2 because "Off" and the first index are already checked. The indexes must rise but
    // may leave gaps: 400 kHz goes from 2 straight to 4.
    for (std::size_t i = 2; i < list.size(); ++i)
      EXPECT_GT(list[i].itemData, list[i - 1].itemData) << "code " << int{code};
  }
}

TEST(ProfileTablesTest, FirstIndexOfEveryCode) {
  // Indexed by sampling code: 32 kHz, code 0, starts at index 6, and 768 kHz, code 13, at index 1.
  // Faster rates allow shorter times.
  const uint8_t expected[] = {6, 6, 6, 5, 5, 4, 4, 4, 3, 3, 2, 2, 1, 1};
  for (uint8_t code = 0; code < kSamplingFrequencyCount; ++code)
    EXPECT_EQ(FirstIndexFor(code), expected[code]) << "code " << int{code};
  // Codes without a rate answer 1, although their trigger-time list holds nothing but "Off".
  EXPECT_EQ(FirstIndexFor(14), 1);
  EXPECT_EQ(FirstIndexFor(255), 1);
}

// Label, byte offset and the list texts with their item data, as the editor shows them.
struct FieldCase {
  ProfileField field;
  const char* label;
  std::size_t offset;
  // Null for the two trigger-time fields, whose entries vary with the sampling code and are
  // compared in the trigger-list tests.
  const char* entries;  // "text=data" joined by '|'
};

// Turns the entries "Man" with 0 and "Auto" with 1 into "Man=0|Auto=1", so text, code and order
// are compared in a single string.
std::string Joined(const std::vector<ListEntry>& entries) {
  std::string text;
  for (const ListEntry& entry : entries) {
    if (!text.empty()) text += '|';
    text += entry.text + "=" + std::to_string(entry.itemData);
  }
  return text;
}

TEST(ProfileTablesTest, FieldsInEditorOrderWithLabelsOffsetsAndEntries) {
  // Editor order is not byte order: the fields at offsets 10 to 13 come last, after offset 31.
  // Entries need not follow their codes either, as "HET" with code 1 stands before "HF" with code
  // 0.
  const FieldCase expected[] = {
      {ProfileField::kRecordingMode, "Recording mode", 16, "Man=0|Auto=1"},
      {ProfileField::kPreTriggerTime, "Pre-trigger time", 17, nullptr},
      {ProfileField::kPostTriggerTime, "Post-trigger time", 18, nullptr},
      {ProfileField::kTimeExpansion, "Time expansion ", 19,
       "x 1=0|x 2=1|x 3=2|x 5=3|x 10=4|x 20=5|x 30=6"},
      {ProfileField::kReplayMode, "Replay mode", 20, "Man=0|Auto=1"},
      {ProfileField::kSamplingFrequency, "Sampling frequency", 24,
       "32 kHz=0|44.1 kHz=1|48 kHz=2|96 kHz=3|100 kHz=4|192 kHz=5|200 kHz=6|250 kHz=7|"
       "300 kHz=8|384 kHz=9|400 kHz=10|500 kHz=11|750 kHz=12|768 kHz=13"},
      {ProfileField::kSaveMode, "Save mode", 25, "No=0|Auto=1|Prompt=2"},
      {ProfileField::kTriggerSource, "Trigger source", 28, "HET=1|HF=0|Ext=2"},
      {ProfileField::kHpFilter, "HP filter", 29, "Off=0|On=1"},
      {ProfileField::kLedIntensity, "LED intensity", 31,
       "LED Int 0=0|LED Int 1=1|LED Int 2=2|LED Int 3=3|LED Int 4=4|LED Int 5=5|LED Int 6=6|"
       "LED Int 7=7"},
      {ProfileField::kTriggerCount, "Trigger count - T", 10, "1=1|2=2|3=3|4=4|5=5|6=6|7=7|8=8|9=9"},
      {ProfileField::kPulseTime, "Pulse time - P", 11, "0=0|1=1|2=2|3=3|4=4|5=5|6=6|7=7|8=8|9=9"},
      {ProfileField::kWindowTime, "Window time W", 12, "1=1|2=2|3=3|4=4|5=5|6=6|7=7|8=8|9=9"},
      {ProfileField::kFileSpacingTime, "File spacing time", 13,
       "0=0|1=1|2=2|3=3|4=4|5=5|6=6|7=7|8=8|9=9"},
  };
  const auto fields = ProfileFields();
  ASSERT_EQ(fields.size(), std::size(expected));
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldCase& e = expected[i];
    SCOPED_TRACE(e.label);
    EXPECT_EQ(fields[i].field, e.field);
    EXPECT_EQ(fields[i].label, e.label);
    EXPECT_EQ(fields[i].offset, e.offset);
    if (e.entries != nullptr) {
      EXPECT_EQ(Joined(ListEntriesFor(e.field, 8)), e.entries);
    }
    // Reading and writing a field goes to its own byte and nowhere else.
    ProfileRec record{};
    // 0xA5 is in none of the lists, so the setter and getter must pass a code through without
    // checking it against the entries.
    SetFieldCode(record, e.field, 0xA5);
    const ProfileBytes bytes = ToBytes(record);
    // Every byte of the record is looked at, so a wrong offset fails twice: at the byte it hit and
    // at the one it missed.
    for (std::size_t b = 0; b < bytes.size(); ++b)
      EXPECT_EQ(bytes[b], b == e.offset ? 0xA5 : 0) << "byte " << b;
    EXPECT_EQ(GetFieldCode(record, e.field), 0xA5);
  }
}

TEST(ProfileTablesTest, SamplingTableRates) {
  // The position in this table is the sampling code, so inserting or moving a rate would change
  // the meaning of stored records: 300000 has to stay at index 8.
  const uint32_t rates[] = {32000,  44100,  48000,  96000,  100000, 192000, 200000,
                            250000, 300000, 384000, 400000, 500000, 750000, 768000};
  const auto table = SamplingFrequencies();
  ASSERT_EQ(table.size(), std::size(rates));
  for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].rateHz, rates[i]);
  EXPECT_EQ(table[1].label, "44.1 kHz");
}

TEST(ProfileTablesTest, ValueTextsOfTheDefaultRecord) {
  // The texts come from looking up the default codes: time expansion 4 shows "x 10", sampling code
  // 8 shows "300 kHz" and post-trigger code 13 shows "Man".
  const ProfileRec record = DefaultProfile();
  const std::pair<ProfileField, const char*> expected[] = {
      {ProfileField::kRecordingMode, "Man"},   {ProfileField::kPreTriggerTime, "Off"},
      {ProfileField::kPostTriggerTime, "Man"}, {ProfileField::kTimeExpansion, "x 10"},
      {ProfileField::kReplayMode, "Man"},      {ProfileField::kSamplingFrequency, "300 kHz"},
      {ProfileField::kSaveMode, "Auto"},       {ProfileField::kTriggerSource, "Ext"},
      {ProfileField::kHpFilter, "Off"},        {ProfileField::kLedIntensity, "LED Int 3"},
      {ProfileField::kTriggerCount, "1"},      {ProfileField::kPulseTime, "1"},
      {ProfileField::kWindowTime, "1"},        {ProfileField::kFileSpacingTime, "1"},
  };
  for (const auto& [field, text] : expected) {
    const auto shown = FieldValueText(record, field);
    ASSERT_TRUE(shown.has_value()) << text;
    EXPECT_EQ(*shown, text);
  }
}

TEST(ProfileTablesTest, ValueTextFollowsTheRecordsFrequencyAndMissesUnlistedCodes) {
  ProfileRec record = DefaultProfile();
  // The same index is shown at two rates, so the text must be looked up with the record's own
  // sampling code each time.
  record.preTriggerTime = 11;
  record.samplingFrequency = 0;  // 32 kHz: index 11 shows 31 s
  EXPECT_EQ(FieldValueText(record, ProfileField::kPreTriggerTime), " 31 s");
  record.samplingFrequency = 8;
  EXPECT_EQ(FieldValueText(record, ProfileField::kPreTriggerTime), " 30 s");
  record.preTriggerTime = 2;  // below the first index of 300 kHz
  EXPECT_EQ(FieldValueText(record, ProfileField::kPreTriggerTime), std::nullopt);
  record.samplingFrequency = 10;
  record.preTriggerTime = 3;  // 400 kHz lists no entry for index 3
  EXPECT_EQ(FieldValueText(record, ProfileField::kPreTriggerTime), std::nullopt);
  // The trigger count list begins at 1, so a stored 0 has no text, whereas pulse time does list 0.
  record.triggerCount = 0;
  EXPECT_EQ(FieldValueText(record, ProfileField::kTriggerCount), std::nullopt);
  // With an unknown rate the post-trigger list still holds "Off" and "Man", so the default code 13
  // keeps its text while the frequency itself has none.
  record.samplingFrequency = 255;
  EXPECT_EQ(FieldValueText(record, ProfileField::kSamplingFrequency), std::nullopt);
  EXPECT_EQ(FieldValueText(record, ProfileField::kPostTriggerTime), "Man");
}

}  // namespace
}  // namespace tk6200
