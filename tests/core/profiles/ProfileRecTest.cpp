/*
 * Pins the 32-byte layout of a profile record and the rules of its name field. ToBytes and
 * FromBytes convert between struct and bytes without changing codes, while the name functions use
 * different limits: setting keeps at most eight characters, reading shows up to ten.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "profiles/ProfileRec.h"

namespace tk6200 {
namespace {

TEST(ProfileRecTest, DefaultProfileHasTheDocumentedBytes) {
  const ProfileBytes expected = {0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0x01,
                                 0x01, 0x01, 0x01, 0x20, 0x00, 0x00, 0x00, 0x0D, 0x04, 0x00, 0x00,
                                 0x00, 0x00, 0x08, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x03};
  EXPECT_EQ(ToBytes(DefaultProfile()), expected);
  const ProfileRec record = DefaultProfile();
  // These codes sit at offsets 18, 24 and 31 of the array above, which ties the struct's fields to
  // their bytes.
  EXPECT_EQ(record.postTriggerTime, 13);
  EXPECT_EQ(record.samplingFrequency, 8);
  EXPECT_EQ(record.ledIntensity, 3);
  EXPECT_EQ(ProfileName(record), "");
}

TEST(ProfileRecTest, BytesRoundTripUnchanged) {
  ProfileBytes bytes;
  // The values 0xA0 to 0xBF are all different, so two swapped bytes would be noticed.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0xA0 + i);
  EXPECT_EQ(ToBytes(FromBytes(bytes.data())), bytes);
}

struct NameCase {
  const char* text;
  const char* storedName;  // what ProfileName gives afterwards
  std::size_t zeroOffset;  // where the terminating zero lands
};

class SetProfileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SetProfileNameTest, CutsToEightAndKeepsTheBytesAfterTheZero) {
  const NameCase& c = GetParam();
  ProfileRec record = DefaultProfile();
  // The 'z' filling shows which bytes were written. "Bat" puts its zero at index 3 and leaves 4 to
  // 9 alone; a twelve-character name is cut to eight, with the zero at index 8 and byte 9
  // untouched.
  std::memset(record.name, 'z', sizeof record.name);
  SetProfileName(record, c.text);
  EXPECT_EQ(ProfileName(record), c.storedName);
  EXPECT_EQ(record.name[c.zeroOffset], '\0');
  for (std::size_t i = c.zeroOffset + 1; i < kProfileNameField; ++i)
    EXPECT_EQ(record.name[i], 'z') << "byte " << i;
  EXPECT_EQ(record.triggerCount, 1) << "the name never reaches the next field";
}

INSTANTIATE_TEST_SUITE_P(Names, SetProfileNameTest,
                         ::testing::Values(NameCase{"", "", 0}, NameCase{"Bat", "Bat", 3},
                                           NameCase{"EIGHTCHR", "EIGHTCHR", 8},
                                           NameCase{"TWELVECHARSX", "TWELVECH", 8}));

TEST(ProfileRecTest, NameFieldWithoutZeroShowsTenBytesOnly) {
  ProfileRec record = DefaultProfile();
  // The next field, triggerCount, is 1 and not zero, so a read that only looked for a zero would
  // run past the name.
  std::memcpy(record.name, "ABCDEFGHIJ", 10);
  EXPECT_EQ(ProfileName(record), "ABCDEFGHIJ");
}

TEST(ProfileRecTest, NameStopsAtFirstZero) {
  ProfileRec record = DefaultProfile();
  std::memcpy(record.name, "AB\0CDEFGHI", 10);
  EXPECT_EQ(ProfileName(record), "AB");
}

}  // namespace
}  // namespace tk6200
