/*
 * Converts between a profile record and the bytes selected in the editor's lists, and decides
 * whether an edited record may be stored. ChoicesFromRecord fills the lists' bytes from a record;
 * BuildSavedProfile puts them back into a copy and runs CheckProfile on it. A list without a
 * selection travels as 255, which the checks rely on to notice an unselected trigger time.
 */
#include "profiles/ProfileEditorModel.h"

#include "app/Windows1252.h"

namespace tk6200 {

uint8_t SelectedByte(std::optional<int> selectedItemData) {
  if (!selectedItemData || *selectedItemData < 0 || *selectedItemData > 255) return kNoSelection;
  return static_cast<uint8_t>(*selectedItemData);
}

// The field's enum value is the array index, here and in BuildSavedProfile, so it must stay below
// kProfileFieldCount.
FieldChoices ChoicesFromRecord(const ProfileRec& record) {
  FieldChoices choices{};
  for (const FieldInfo& info : ProfileFields())
    choices[static_cast<std::size_t>(info.field)] = GetFieldCode(record, info.field);
  return choices;
}

ProfileSaveResult BuildSavedProfile(const ProfileRec& original, std::string_view nameText,
                                    const FieldChoices& choices) {
  ProfileSaveResult result{original, {}};
  const Windows1252Text name = EncodeWindows1252(nameText);
  if (!name.Ok()) {
    // Refused before a name or choice is applied: the record is still equal to original.
    result.message = UnencodableMessage("A profile name", name.refused);
    return result;
  }
  // One byte per character: the cut at 8 never splits a character.
  SetProfileName(result.record, name.bytes);
  for (const FieldInfo& info : ProfileFields())
    SetFieldCode(result.record, info.field, choices[static_cast<std::size_t>(info.field)]);
  result.record.reserved30 = 0;
  result.message = CheckProfile(result.record);
  return result;
}

// The order decides which message is shown when several checks fail. A time of 0 means OFF and
// skips the frequency test. If first is 5, a pre of 3 is refused, 0 and 5 pass, and an unselected
// 255 passes too, to be caught by the test against 32.
std::string CheckProfile(const ProfileRec& record) {
  const unsigned first = FirstIndexFor(record.samplingFrequency);
  const unsigned pre = record.preTriggerTime;
  const unsigned post = record.postTriggerTime;
  if (pre != 0 && pre < first) return "Pre trigger time not consistent with sampling frequency!";
  if (post != 0 && post < first) return "Post trigger time not consistent with sampling frequency!";
  // Anything above 32 can only be the byte of a list without a selection.
  if (pre > 32) return "A Pre trigger time must be selected!";
  if (post > 32) return "A Post trigger time must be selected!";
  if (pre == 0 && post == 0) return "Post trigger time and Pre trigger time may not both be OFF!";
  if (record.name[0] == '\0') return "Please enter a name for the profile!";
  return {};
}

bool AutoRecordingEnabled(std::optional<int> recordingModeItemData) {
  // An empty optional compares unequal to 1, so no selection gives false.
  return recordingModeItemData == 1;
}

}  // namespace tk6200
