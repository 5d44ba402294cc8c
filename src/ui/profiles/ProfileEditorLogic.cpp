/*
 * Holds the profile editor's lists, one for each profile field, and turns the choices into a
 * record to save. The constructor fills the lists and selects the entries that match the record's
 * codes; Choose then changes a selection and whatever depends on it, and Save gathers the selected
 * codes. The record given at the start is kept as the base for saving, and fields whose code
 * matched no entry are remembered for Save to check.
 */
#include "ui/profiles/ProfileEditorLogic.h"

#include <algorithm>

#include "profiles/ProfileEditorModel.h"

namespace tk6200::ui {

ProfileEditorLogic::ProfileEditorLogic(const ProfileRec& record)
    : original_(record), name_(ProfileDisplayName(record)) {
  for (const FieldInfo& info : ProfileFields()) {
    // The entries of the two trigger times depend on the sampling frequency; FillTriggerLists
    // fills them further down.
    if (info.field == ProfileField::kPreTriggerTime || info.field == ProfileField::kPostTriggerTime)
      continue;
    Fill(info.field, ListEntriesFor(info.field, record.samplingFrequency));
  }
  // Selected in the order the editor has always used.
  for (ProfileField field :
       {ProfileField::kTriggerCount, ProfileField::kPulseTime, ProfileField::kWindowTime,
        ProfileField::kFileSpacingTime, ProfileField::kRecordingMode, ProfileField::kTimeExpansion,
        ProfileField::kReplayMode, ProfileField::kSamplingFrequency})
    SelectByData(field, GetFieldCode(record, field));
  // Filling clears a list's selection, so this must come before the two times are selected below.
  FillTriggerLists(record.samplingFrequency);
  for (ProfileField field :
       {ProfileField::kPreTriggerTime, ProfileField::kPostTriggerTime, ProfileField::kSaveMode,
        ProfileField::kTriggerSource, ProfileField::kHpFilter, ProfileField::kLedIntensity})
    SelectByData(field, GetFieldCode(record, field));

  // The group is enabled at opening whatever the recording mode is.
  std::string fields;
  for (const FieldInfo& info : ProfileFields()) {
    // SelectByData selects nothing when no entry has the code, so a list still without a selection
    // marks an unknown value. For a code of 77 that has no entry, the message gains a line ending
    // in "code 77".
    if (ListOf(info.field).selected) continue;
    unknownFields_.push_back(info.field);
    fields += "\n" + std::string(info.label) + ": code " +
              std::to_string(GetFieldCode(record, info.field));
  }
  if (!fields.empty())
    openingMessage_ =
        "These settings hold values the recorder does not offer; their lists are empty. "
        "Choose a value for each before saving:" +
        fields;
}

std::string_view ProfileEditorLogic::LabelOf(ProfileField field) {
  return FieldInfoFor(field).label;
}

const std::vector<ListEntry>& ProfileEditorLogic::Entries(ProfileField field) const {
  return ListOf(field).entries;
}

std::optional<std::size_t> ProfileEditorLogic::Selection(ProfileField field) const {
  return ListOf(field).selected;
}

bool ProfileEditorLogic::Enabled(ProfileField field) const {
  return ListOf(field).enabled;
}

void ProfileEditorLogic::Fill(ProfileField field, std::vector<ListEntry> entries) {
  FieldList& list = ListOf(field);
  list.entries = std::move(entries);
  // An index into the old entries could name a different value in the new ones or lie past their
  // end.
  list.selected.reset();
}

void ProfileEditorLogic::SelectByData(ProfileField field, int itemData) {
  // The first entry with that data; none: the selection stays as it was.
  FieldList& list = ListOf(field);
  auto found = std::find_if(list.entries.begin(), list.entries.end(),
                            [itemData](const ListEntry& e) { return e.itemData == itemData; });
  if (found != list.entries.end())
    list.selected = static_cast<std::size_t>(found - list.entries.begin());
}

void ProfileEditorLogic::FillTriggerLists(uint8_t samplingCode) {
  Fill(ProfileField::kPreTriggerTime, ListEntriesFor(ProfileField::kPreTriggerTime, samplingCode));
  Fill(ProfileField::kPostTriggerTime,
       ListEntriesFor(ProfileField::kPostTriggerTime, samplingCode));
}

uint8_t ProfileEditorLogic::SelectedByteOf(ProfileField field) const {
  const FieldList& list = ListOf(field);
  // A list without a selection still yields a byte, so a caller that needs a real choice has to
  // look at the selection itself.
  if (!list.selected) return SelectedByte(std::nullopt);
  return SelectedByte(list.entries[*list.selected].itemData);
}

bool ProfileEditorLogic::Choose(ProfileField field, std::optional<std::size_t> index) {
  FieldList& list = ListOf(field);
  list.selected = index && *index < list.entries.size() ? index : std::nullopt;
  if (field == ProfileField::kRecordingMode) {
    // Stays empty when no mode is selected, which leaves that case to AutoRecordingEnabled.
    std::optional<int> mode;
    if (list.selected) mode = list.entries[*list.selected].itemData;
    const bool enabled = AutoRecordingEnabled(mode);
    // Only the enabled flag changes. The entries and selections of these fields stay, and Save
    // reads them even while they are disabled.
    for (ProfileField group : kAutoRecordingFields) ListOf(group).enabled = enabled;
    return false;
  }
  // Clearing the frequency leaves both time lists alone. Choosing one, even the same one again,
  // refills them and drops their selections; the result true tells the caller that this happened.
  if (field == ProfileField::kSamplingFrequency && list.selected) {
    // Both times must be chosen again for the new frequency.
    FillTriggerLists(SelectedByteOf(field));
    return true;
  }
  return false;
}

std::string ProfileEditorLogic::TakeOpeningMessage() {
  std::string message;
  // The swap empties the stored text, so the message is handed out once and a second call returns
  // an empty string.
  message.swap(openingMessage_);
  return message;
}

ProfileEditorLogic::SaveOutcome ProfileEditorLogic::Save(UserInteraction& ui) const {
  // Indexed by the field's enum value, so the order in which ProfileFields lists the fields does
  // not matter.
  FieldChoices choices{};
  for (const FieldInfo& info : ProfileFields())
    choices[static_cast<std::size_t>(info.field)] = SelectedByteOf(info.field);
  ProfileSaveResult result = BuildSavedProfile(original_, name_, choices);
  if (!result.Ok()) {
    ui.MessageBox(result.message);
    return {};
  }
  // A list left empty since it opened on an unknown code would be stored as code 255.
  for (ProfileField field : unknownFields_) {
    // Only fields that opened without a matching entry are looked at here, and one that has been
    // given a value since then passes.
    if (ListOf(field).selected) continue;
    ui.MessageBox("Choose a value for \"" + std::string(FieldInfoFor(field).label) + "\".");
    // No record but the field in question, so the caller can tell which list still needs a choice.
    return {std::nullopt, field};
  }
  return {result.record, std::nullopt};
}

}  // namespace tk6200::ui
