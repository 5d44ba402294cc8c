#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/ProfileRec.h"

namespace tk6200 {

// The coded fields the profile editor shows as drop-down lists, in the editor's row order.
enum class ProfileField {
  kRecordingMode,
  kPreTriggerTime,
  kPostTriggerTime,
  kTimeExpansion,
  kReplayMode,
  kSamplingFrequency,
  kSaveMode,
  kTriggerSource,
  kHpFilter,
  kLedIntensity,
  kTriggerCount,
  kPulseTime,
  kWindowTime,
  kFileSpacingTime,
};
inline constexpr std::size_t kProfileFieldCount = 14;

// One entry of a static list: its text and the code it stands for (its item data).
struct CodeLabel {
  std::string_view text;
  uint8_t code;
};

// One entry of a list as the editor fills it: its text and its item data.
struct ListEntry {
  std::string text;
  int itemData;
  bool operator==(const ListEntry&) const = default;
};

// What the editor shows for one coded field.
struct FieldInfo {
  ProfileField field;
  std::string_view label;            // the editor's label text, exactly (may end in a blank)
  std::size_t offset;                // the field's byte in the record
  std::span<const CodeLabel> codes;  // display order; empty for the two trigger-time lists
};

// The name field of the editor.
inline constexpr std::string_view kNameLabel = "Name";

// All fourteen coded fields, in the editor's row order.
std::span<const FieldInfo> ProfileFields();
// The description of one field.
const FieldInfo& FieldInfoFor(ProfileField field);

// One row of the sampling-frequency table.
struct SamplingFrequencyInfo {
  std::string_view label;
  uint32_t rateHz;
  uint8_t firstIndex;  // smallest trigger-time index consistent with the rate
};
inline constexpr std::size_t kSamplingFrequencyCount = 14;
// The sampling-frequency table, indexed by the stored code 0 to 13.
std::span<const SamplingFrequencyInfo> SamplingFrequencies();
// The first trigger-time index of a sampling-frequency code; 1 for codes above 13.
uint8_t FirstIndexFor(uint8_t samplingCode);

// Nominal trigger times in milliseconds, indexed 0 to 12 (index 0 means off).
std::span<const uint32_t> TriggerTimesMs();
inline constexpr uint8_t kTriggerOff = 0;
inline constexpr uint8_t kTriggerLastIndex = 12;
inline constexpr uint8_t kTriggerManual = 13;  // post-trigger only

// The trigger-time list for a sampling-frequency code: "Off" (0), the times from the
// code's first index on in whole 65536-sample blocks (an index whose block count equals
// the previous entry's gets none), then "Man" (13) when withManual. A code above 13 has
// no rate: the list holds "Off" (and "Man") only.
std::vector<ListEntry> BuildTriggerTimeList(uint8_t samplingCode, bool withManual);

// The time in milliseconds a trigger-time entry stands for at a sampling-frequency code
// (whole blocks, before the list rounds it for display); nullopt for "Off", "Man" and
// indices without a time at that frequency.
std::optional<uint32_t> TriggerTimeMs(uint8_t samplingCode, uint8_t index);

// The entries the editor lists for a field; the trigger-time fields are built for the
// given sampling-frequency code (pre without, post with the manual entry).
std::vector<ListEntry> ListEntriesFor(ProfileField field, uint8_t samplingCode);

// The field's stored byte in a record, and setting it.
uint8_t GetFieldCode(const ProfileRec& record, ProfileField field);
void SetFieldCode(ProfileRec& record, ProfileField field, uint8_t code);

// The text the editor shows for the field's stored code (trigger times at the record's
// sampling frequency); nullopt when the code has no entry in the field's list.
std::optional<std::string> FieldValueText(const ProfileRec& record, ProfileField field);

}  // namespace tk6200
