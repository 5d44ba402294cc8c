#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "profiles/ProfileRec.h"
#include "profiles/ProfileTables.h"
#include "ui/UserInteraction.h"

namespace tk6200::ui {

inline constexpr const char* kProfileEditorCaption = "TK6200 recording profile";
// The longest profile name the recorder shows; longer text cannot be typed.
inline constexpr int kProfileNameCharacters = 8;
inline constexpr const char* kProfileNameToolTip = "At most 8 characters";
inline constexpr const char* kAutoRecordingGroupCaption = "Auto recording";

// The fields of the "Auto recording" group, which follows the recording mode.
inline constexpr std::array<ProfileField, 4> kAutoRecordingFields = {
    ProfileField::kTriggerCount, ProfileField::kPulseTime, ProfileField::kWindowTime,
    ProfileField::kFileSpacingTime};

// The profile editor without its widgets: each list's entries and selection, which lists
// are enabled, the name text and the checks of "Save" with their messages. The caller's
// record is only read; Save() gives the record to store.
class ProfileEditorLogic {
 public:
  // Fills the lists and selects the record's codes; a code without an entry leaves its
  // list without a selection.
  explicit ProfileEditorLogic(const ProfileRec& record);

  // The label beside a field's list, exactly as shown (the "HP filter" one included).
  static std::string_view LabelOf(ProfileField field);

  const std::vector<ListEntry>& Entries(ProfileField field) const;
  // The index of the selected entry; nullopt when the list has none.
  std::optional<std::size_t> Selection(ProfileField field) const;
  bool Enabled(ProfileField field) const;
  const std::string& Name() const { return name_; }

  // The person typed in the name field (UTF-8 text).
  void SetName(std::string text) { name_ = std::move(text); }
  // The person chose an entry (nullopt: none). The recording mode switches the "Auto
  // recording" group; the sampling frequency builds both trigger-time lists anew without
  // a selection. True when the entries of any list changed.
  bool Choose(ProfileField field, std::optional<std::size_t> index);

  // The message about stored codes that no list offers, told once when the editor opens;
  // empty when there are none (and after the first call).
  std::string TakeOpeningMessage();

  // What "Save" ends with: the record to store, or the field to put the focus on after
  // a message was shown (nullopt there when no field needs it).
  struct SaveOutcome {
    std::optional<ProfileRec> record;
    std::optional<ProfileField> focus;
  };
  // Runs the checks; a failed check is shown through ui and leaves everything as it is.
  SaveOutcome Save(UserInteraction& ui) const;

 private:
  struct FieldList {
    std::vector<ListEntry> entries;
    std::optional<std::size_t> selected;
    bool enabled = true;
  };
  FieldList& ListOf(ProfileField field) { return lists_[static_cast<std::size_t>(field)]; }
  const FieldList& ListOf(ProfileField field) const {
    return lists_[static_cast<std::size_t>(field)];
  }
  void Fill(ProfileField field, std::vector<ListEntry> entries);
  void SelectByData(ProfileField field, int itemData);
  void FillTriggerLists(uint8_t samplingCode);
  uint8_t SelectedByteOf(ProfileField field) const;

  ProfileRec original_;
  std::string name_;
  std::array<FieldList, kProfileFieldCount> lists_;
  // Lists that opened without a selection because the record's code has no entry.
  std::vector<ProfileField> unknownFields_;
  std::string openingMessage_;
};

}  // namespace tk6200::ui
