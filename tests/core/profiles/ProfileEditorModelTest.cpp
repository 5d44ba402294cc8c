/*
 * Checks how the profile editor turns a typed name and one byte for each field into a record, and
 * a record back into choices. ChoicesFromRecord fills the array of choices, a test changes some
 * through Choose, and BuildSavedProfile puts them with the name into a copy of the original
 * record. The original matters because bytes that the editor does not show are taken from it. The
 * result carries both the record and a message, and Ok means that the message is empty.
 * CheckProfile applies the same rules to a finished record.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "profiles/ProfileEditorModel.h"

namespace tk6200 {
namespace {

// The texts stand in the order in which the checks are made, and the tests compare them in full.
constexpr const char* kPreInconsistent = "Pre trigger time not consistent with sampling frequency!";
constexpr const char* kPostInconsistent =
    "Post trigger time not consistent with sampling frequency!";
constexpr const char* kPreMissing = "A Pre trigger time must be selected!";
constexpr const char* kPostMissing = "A Post trigger time must be selected!";
constexpr const char* kBothOff = "Post trigger time and Pre trigger time may not both be OFF!";
constexpr const char* kNoName = "Please enter a name for the profile!";

// The default choices pass every check except the one for the name, so a test needs to set only
// the fields it is about.
FieldChoices DefaultChoices() {
  return ChoicesFromRecord(DefaultProfile());
}

// The enum's value is the index into the array, so the fields' numbering and the array must agree.
void Choose(FieldChoices& choices, ProfileField field, uint8_t value) {
  choices[static_cast<std::size_t>(field)] = value;
}

// Sampling, pre and post are stored codes, not times or frequencies; 255 stands for no selection.
struct CheckCase {
  const char* what;
  uint8_t sampling;
  uint8_t pre;
  uint8_t post;
  const char* name;
  const char* message;  // "" when the save is accepted
};

class SaveChecksTest : public ::testing::TestWithParam<CheckCase> {};

// Each case breaks every rule from its own on, so the first failing check must decide.
TEST_P(SaveChecksTest, FirstFailingCheckDecides) {
  const CheckCase& c = GetParam();
  FieldChoices choices = DefaultChoices();
  Choose(choices, ProfileField::kSamplingFrequency, c.sampling);
  Choose(choices, ProfileField::kPreTriggerTime, c.pre);
  Choose(choices, ProfileField::kPostTriggerTime, c.post);
  const ProfileSaveResult result = BuildSavedProfile(DefaultProfile(), c.name, choices);
  EXPECT_EQ(result.message, c.message);
  EXPECT_EQ(result.Ok(), std::string(c.message).empty());
  // The record is filled in even when the save is refused, so checking it alone must give the same
  // message.
  EXPECT_EQ(CheckProfile(result.record), c.message);
}

// For the trigger times 0 is OFF, and a numbered time must not lie below the first index of the
// sampling frequency. The value 255 passes that comparison and is caught later as missing: with
// pre 255 and post 2 at 300 kHz the message is about post. Next come both times OFF and last the
// empty name. Post 13 is accepted beside pre OFF.
INSTANTIATE_TEST_SUITE_P(Checks, SaveChecksTest,
                         ::testing::Values(
                             // 300 kHz: first index 3.
                             CheckCase{"pre below first index", 8, 2, 1, "", kPreInconsistent},
                             CheckCase{"post below first index", 8, 255, 2, "", kPostInconsistent},
                             CheckCase{"pre not selected", 8, 255, 255, "", kPreMissing},
                             CheckCase{"post not selected", 8, 0, 255, "", kPostMissing},
                             CheckCase{"both off", 8, 0, 0, "", kBothOff},
                             CheckCase{"empty name", 8, 0, 13, "", kNoName},
                             CheckCase{"pre off post manual", 8, 0, 13, "BAT", ""},
                             CheckCase{"pre at first index", 8, 3, 0, "BAT", ""},
                             CheckCase{"both at last index", 8, 12, 12, "BAT", ""},
                             // 32 kHz: first index 6.
                             CheckCase{"32 kHz pre 5", 0, 5, 13, "BAT", kPreInconsistent},
                             CheckCase{"32 kHz post 5", 0, 6, 5, "BAT", kPostInconsistent},
                             // No frequency selected: first index 1, any index passes.
                             CheckCase{"no frequency pre 1", 255, 1, 13, "BAT", ""},
                             CheckCase{"no frequency both off", 255, 0, 0, "BAT", kBothOff}),
                         [](const auto& p) {
                           // Test names may hold only letters, digits and underscores, so "32 kHz
                           // pre 5" becomes "32_kHz_pre_5". The cast keeps isalnum defined for
                           // negative char values. Descriptions must still differ after this.
                           std::string name = p.param.what;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(ProfileEditorModelTest, DefaultRecordFailsOnlyForItsName) {
  EXPECT_EQ(CheckProfile(DefaultProfile()), kNoName);
  EXPECT_TRUE(BuildSavedProfile(DefaultProfile(), "X", DefaultChoices()).Ok());
}

TEST(ProfileEditorModelTest, SaveKeepsUneditedBytesClearsOffset30AndCutsTheName) {
  ProfileRec original = DefaultProfile();
  ProfileBytes bytes = ToBytes(original);
  // Each of these bytes gets a value of its own, such as 0x7E at offset 14, so a byte that is
  // cleared or moved is noticed.
  for (std::size_t offset : {14u, 15u, 21u, 22u, 23u, 26u, 27u, 30u})
    bytes[offset] = static_cast<uint8_t>(0x70 + offset);
  std::memcpy(bytes.data(), "OLDNAMEXYZ", 10);  // no zero in the name field
  original = FromBytes(bytes.data());

  FieldChoices choices = DefaultChoices();
  Choose(choices, ProfileField::kRecordingMode, 1);
  Choose(choices, ProfileField::kPreTriggerTime, 4);
  Choose(choices, ProfileField::kTriggerSource, 0);
  Choose(choices, ProfileField::kLedIntensity, 7);
  // Unlike the two trigger times, a trigger count without a selection does not stop the save.
  Choose(choices, ProfileField::kTriggerCount, kNoSelection);  // stored without a message

  const ProfileSaveResult result = BuildSavedProfile(original, "LONGNAME1234", choices);
  ASSERT_TRUE(result.Ok()) << result.message;
  const ProfileBytes saved = ToBytes(result.record);
  // The name is cut to 8 characters with a zero at offset 8. The Z at offset 9 is left from
  // "OLDNAMEXYZ" and shows that the save writes no further. The length of 10 is given because the
  // text contains a zero byte.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.data()), 10),
            std::string("LONGNAME\0Z", 10));
  for (std::size_t offset : {14u, 15u, 21u, 22u, 23u, 26u, 27u})
    EXPECT_EQ(saved[offset], 0x70 + offset) << "offset " << offset;
  EXPECT_EQ(saved[30], 0);
  // No selection is stored as 255.
  EXPECT_EQ(saved[10], 255);
  EXPECT_EQ(saved[16], 1);
  EXPECT_EQ(saved[17], 4);
  EXPECT_EQ(saved[28], 0);
  EXPECT_EQ(saved[31], 7);
}

// Names are Windows-1252 bytes in the record and UTF-8 text on screen.
TEST(ProfileEditorModelTest, NamesAreTypedAndShownInTheRecordersCodePage) {
  // The stored text is built with an explicit length, since its closing zero byte would otherwise
  // end the string and not be compared.
  struct Case {
    const char* typed;
    std::string stored;  // the name field up to and including its zero byte
    const char* message;
  } cases[] = {
      {"Müller", std::string("M\xFCller\0", 7), ""},
      // Cut at 8 characters, never inside one: 8 bytes in the record.
      {"ÄÖÜäöüßé12", std::string("\xC4\xD6\xDC\xE4\xF6\xFC\xDF\xE9\0", 9), ""},
      {"€uro", std::string("\x80uro\0", 5), ""},
      {"Łódź", "",
       "A profile name can not hold the character 'Ł' (the recorder stores names in "
       "Windows-1252)!"},
  };
  const FieldChoices choices = DefaultChoices();
  for (const Case& c : cases) {
    const ProfileSaveResult result = BuildSavedProfile(DefaultProfile(), c.typed, choices);
    EXPECT_EQ(result.message, c.message) << c.typed;
    // A refused name has no stored bytes to compare; the message was checked above.
    if (!result.Ok()) continue;
    const ProfileBytes saved = ToBytes(result.record);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.data()), c.stored.size()), c.stored)
        << c.typed;
  }
}

// A name from a file made on Windows goes through the editor unchanged when the user
// does not touch it, even bytes the code page leaves undefined.
TEST(ProfileEditorModelTest, UntouchedNameKeepsItsBytes) {
  // The name is decoded for the screen and encoded again by the save, so each byte needs a
  // character that leads back to it. The second name fills all 8 places. The first literal is
  // split because the 'e' would otherwise join the hex escape.
  for (const char* name : {"Gr\xFC\xDF"
                           "e",
                           "\x81\x8D\x8F\x90\x9D\xFF\xA0x", "\xE9t\xE9"}) {
    ProfileRec original = DefaultProfile();
    SetProfileName(original, name);
    const ProfileSaveResult result =
        BuildSavedProfile(original, ProfileDisplayName(original), DefaultChoices());
    ASSERT_TRUE(result.Ok()) << result.message;
    EXPECT_EQ(result.record, original);
  }
}

TEST(ProfileEditorModelTest, ChoicesFromRecordRoundTripTheFields) {
  ProfileRec record = DefaultProfile();
  SetProfileName(record, "A");
  // Each field gets its own offset as its value, so a choice read from the wrong field does not
  // match.
  for (const FieldInfo& info : ProfileFields())
    SetFieldCode(record, info.field, static_cast<uint8_t>(info.offset));
  const FieldChoices choices = ChoicesFromRecord(record);
  for (const FieldInfo& info : ProfileFields())
    EXPECT_EQ(choices[static_cast<std::size_t>(info.field)], info.offset) << info.label;
}

TEST(ProfileEditorModelTest, SelectedByteKeepsOnlyBytes) {
  EXPECT_EQ(SelectedByte(std::nullopt), 255);
  // Cut to a byte, 300 would become 44 and look like a real choice, so values outside 0 to 255
  // count as no selection. 255 itself gives the same result as none.
  EXPECT_EQ(SelectedByte(300), 255);
  EXPECT_EQ(SelectedByte(-1), 255);
  EXPECT_EQ(SelectedByte(13), 13);
  EXPECT_EQ(SelectedByte(0), 0);
  EXPECT_EQ(SelectedByte(255), 255);
}

TEST(ProfileEditorModelTest, AutoRecordingGroupFollowsTheRecordingMode) {
  // Mode 1 alone enables the group here; mode 0 and a missing selection leave it disabled.
  EXPECT_TRUE(AutoRecordingEnabled(1));
  EXPECT_FALSE(AutoRecordingEnabled(0));
  EXPECT_FALSE(AutoRecordingEnabled(std::nullopt));
}

}  // namespace
}  // namespace tk6200
