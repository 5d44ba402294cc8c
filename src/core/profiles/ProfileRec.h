#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tk6200 {

// One recording profile: the same 32 bytes in memory, in the profile files and in
// PROFILE.INI on the card. Every field but the name is a one-byte code, so the record
// has no byte order.
struct ProfileRec {
  char name[10];              // up to 8 characters and a zero byte
  uint8_t triggerCount;       // 10: T, 1 to 9
  uint8_t pulseTime;          // 11: P, 0 to 9
  uint8_t windowTime;         // 12: W, 1 to 9
  uint8_t fileSpacingTime;    // 13: 0 to 9
  uint8_t reserved14;         // 14: the recorder's; kept as read, 0x20 in new records
  uint8_t reserved15;         // 15: the recorder's; kept as read
  uint8_t recordingMode;      // 16: 0 Man, 1 Auto
  uint8_t preTriggerTime;     // 17: 0 off, or 1 to 12 into the trigger-time table
  uint8_t postTriggerTime;    // 18: 0 off, 1 to 12, or 13 manual
  uint8_t timeExpansion;      // 19: 0 to 6
  uint8_t replayMode;         // 20: 0 Man, 1 Auto
  uint8_t reserved21[3];      // 21 to 23: the recorder's; kept as read
  uint8_t samplingFrequency;  // 24: 0 to 13 into the sampling-frequency table
  uint8_t saveMode;           // 25: 0 No, 1 Auto, 2 Prompt
  uint8_t reserved26[2];      // 26, 27: the recorder's; kept as read
  uint8_t triggerSource;      // 28: 0 HF, 1 HET, 2 Ext
  uint8_t hpFilter;           // 29: 0 Off, 1 On
  uint8_t reserved30;         // 30: always written as 0 by the editor
  uint8_t ledIntensity;       // 31: 0 to 7
};

inline constexpr std::size_t kProfileRecSize = 32;
inline constexpr std::size_t kProfileNameField = 10;  // bytes of the name field
inline constexpr std::size_t kProfileNameMax = 8;     // characters a name may have

static_assert(sizeof(ProfileRec) == kProfileRecSize, "a profile record is 32 bytes on disk");
static_assert(offsetof(ProfileRec, triggerCount) == 10);
static_assert(offsetof(ProfileRec, recordingMode) == 16);
static_assert(offsetof(ProfileRec, samplingFrequency) == 24);
static_assert(offsetof(ProfileRec, triggerSource) == 28);
static_assert(offsetof(ProfileRec, ledIntensity) == 31);

// The record's bytes as stored.
using ProfileBytes = std::array<uint8_t, kProfileRecSize>;

// The record every new profile starts from (empty name, 300 kHz, post-trigger manual...).
ProfileRec DefaultProfile();

// The 32 stored bytes of a record.
ProfileBytes ToBytes(const ProfileRec& record);
// A record from 32 stored bytes, taken unchanged.
ProfileRec FromBytes(const uint8_t* bytes);

// The name: the bytes up to the first zero, all 10 bytes when the field holds no zero.
std::string ProfileName(const ProfileRec& record);
// The name as UTF-8 text for display and comparison with what the user types; the
// stored bytes are Windows-1252.
std::string ProfileDisplayName(const ProfileRec& record);
// Writes the first 8 bytes of text and a zero byte at the start of the name field; the
// bytes after that zero keep their values (as the editor's save does).
void SetProfileName(ProfileRec& record, std::string_view text);

bool operator==(const ProfileRec& a, const ProfileRec& b);

}  // namespace tk6200
