#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "profiles/ProfileRec.h"
#include "profiles/ProfileTables.h"

namespace tk6200 {

// The value a list without a selection stores.
inline constexpr uint8_t kNoSelection = 255;

// The byte a list gives for its selected item data: the data when it is 0 to 255, else
// 255 (also for no selection).
uint8_t SelectedByte(std::optional<int> selectedItemData);

// What the editor's lists hold at "Save": one byte per field, indexed by ProfileField.
using FieldChoices = std::array<uint8_t, kProfileFieldCount>;

// The fields of a record as choices (what the editor selects when it opens the record,
// before codes without an entry are taken as no selection).
FieldChoices ChoicesFromRecord(const ProfileRec& record);

// The outcome of "Save": the record to store, or the message of the first failed check.
struct ProfileSaveResult {
  ProfileRec record;    // the edited copy (complete even when a check failed)
  std::string message;  // empty when all six checks passed
  bool Ok() const { return message.empty(); }
};

// Builds the edited copy of original (the UTF-8 name text encoded to Windows-1252 and
// cut to 8 characters plus a zero byte, every list's byte stored, offset 30 set to 0,
// the bytes nobody edits kept) and runs the six checks in order; a name character the
// code page cannot hold is refused first. The caller stores result.record only when Ok().
ProfileSaveResult BuildSavedProfile(const ProfileRec& original, std::string_view nameText,
                                    const FieldChoices& choices);

// The six checks on a record about to be saved: the first failing check's message, or "".
std::string CheckProfile(const ProfileRec& record);

// Whether the "Auto recording" lists are enabled after the recording mode list changed
// to the entry with this item data (nullopt: no entry selected).
bool AutoRecordingEnabled(std::optional<int> recordingModeItemData);

}  // namespace tk6200
