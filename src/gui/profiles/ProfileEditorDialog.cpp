#include "gui/profiles/ProfileEditorDialog.h"

#include <algorithm>

#include "gui/controls/ComboBox.h"
#include "gui/controls/LineEdit.h"
#include "gui/controls/QtText.h"
#include "gui/profiles/ProfileControlIds.h"
#include "profiles/ProfileEditorModel.h"

namespace tk6200::gui {
namespace {

constexpr int kIdSave = 1;
constexpr int kIdCancel = 2;
constexpr int kIdHpFilterLabel = 1022;

// The "Auto recording" group, which follows the recording mode.
constexpr ProfileField kAutoRecordingFields[] = {
    ProfileField::kTriggerCount, ProfileField::kPulseTime, ProfileField::kWindowTime,
    ProfileField::kFileSpacingTime};

void Fill(controls::ComboBox* list, const std::vector<ListEntry>& entries) {
  list->ResetContent();
  for (const ListEntry& entry : entries)
    list->AddEntry(controls::ToQString(entry.text), entry.itemData);
}

}  // namespace

const controls::DialogTemplate& ProfileEditorDialog::Template() {
  using controls::ControlKind;
  using controls::kNoId;
  static const controls::DialogTemplate table{
      "TK6200 recording profile",
      295,
      217,
      controls::DialogFrame::kSizing,
      {
          {kNoId, ControlKind::kLabel, "Name", 19, 17, 62, 10},
          {kNameControlId, ControlKind::kEdit, nullptr, 92, 14, 49, 12},
          {kNoId, ControlKind::kLabel, "Recording mode", 19, 35, 62, 10},
          {ControlIdOf(ProfileField::kRecordingMode), ControlKind::kDropList, nullptr, 91, 32, 52,
           49},
          {kNoId, ControlKind::kLabel, "Pre-trigger time", 19, 53, 62, 10},
          {ControlIdOf(ProfileField::kPreTriggerTime), ControlKind::kDropList, nullptr, 92, 50, 52,
           85},
          {kNoId, ControlKind::kLabel, "Post-trigger time", 19, 71, 55, 10},
          {ControlIdOf(ProfileField::kPostTriggerTime), ControlKind::kDropList, nullptr, 92, 68, 52,
           80},
          {kNoId, ControlKind::kLabel, "Time expansion ", 19, 89, 62, 10},
          {ControlIdOf(ProfileField::kTimeExpansion), ControlKind::kDropList, nullptr, 92, 86, 52,
           81},
          {kNoId, ControlKind::kLabel, "Replay mode", 19, 107, 62, 10},
          {ControlIdOf(ProfileField::kReplayMode), ControlKind::kDropList, nullptr, 92, 104, 52,
           41},
          {kNoId, ControlKind::kLabel, "Sampling frequency", 19, 125, 67, 10},
          {ControlIdOf(ProfileField::kSamplingFrequency), ControlKind::kDropList, nullptr, 92, 122,
           52, 99},
          {kNoId, ControlKind::kLabel, "Save mode", 19, 143, 67, 10},
          {ControlIdOf(ProfileField::kSaveMode), ControlKind::kDropList, nullptr, 92, 140, 52, 48},
          {kNoId, ControlKind::kLabel, "Trigger source", 19, 161, 67, 10},
          {ControlIdOf(ProfileField::kTriggerSource), ControlKind::kDropList, nullptr, 92, 158, 52,
           49},
          {kIdHpFilterLabel, ControlKind::kLabel, "HP filter", 19, 179, 67, 10},
          {ControlIdOf(ProfileField::kHpFilter), ControlKind::kDropList, nullptr, 92, 176, 52, 45},
          {kNoId, ControlKind::kLabel, "LED intensity", 19, 197, 67, 10},
          {ControlIdOf(ProfileField::kLedIntensity), ControlKind::kDropList, nullptr, 92, 194, 52,
           90},
          {kNoId, ControlKind::kGroupBox, "Auto recording", 160, 23, 126, 84},
          {kNoId, ControlKind::kLabel, "Trigger count - T", 166, 35, 62, 10},
          {ControlIdOf(ProfileField::kTriggerCount), ControlKind::kDropList, nullptr, 230, 33, 43,
           80},
          {kNoId, ControlKind::kLabel, "Pulse time - P", 166, 53, 60, 10},
          {ControlIdOf(ProfileField::kPulseTime), ControlKind::kDropList, nullptr, 230, 51, 43, 77},
          {kNoId, ControlKind::kLabel, "Window time W", 166, 70, 62, 10},
          {ControlIdOf(ProfileField::kWindowTime), ControlKind::kDropList, nullptr, 230, 69, 43,
           82},
          {kNoId, ControlKind::kLabel, "File spacing time", 166, 89, 62, 10},
          {ControlIdOf(ProfileField::kFileSpacingTime), ControlKind::kDropList, nullptr, 230, 87,
           43, 72},
          {kIdSave, ControlKind::kDefPushButton, "Save", 175, 194, 50, 14, controls::kCorner},
          {kIdCancel, ControlKind::kPushButton, "Cancel", 238, 194, 50, 14, controls::kCorner},
      }};
  return table;
}

ProfileEditorDialog::ProfileEditorDialog(UserInteraction& ui, QWidget* parent)
    : controls::TemplateDialog(Template(), parent), ui_(ui) {
  connect(List(ProfileField::kRecordingMode), &QComboBox::activated, this,
          [this] { OnRecordingModeChanged(); });
  connect(List(ProfileField::kSamplingFrequency), &QComboBox::activated, this,
          [this] { OnSamplingFrequencyChanged(); });
  OnClicked(kIdSave, [this] { OnSave(); });
  OnClicked(kIdCancel, [this] { reject(); });
}

ProfileEditorDialog::~ProfileEditorDialog() = default;

controls::ComboBox* ProfileEditorDialog::List(ProfileField field) const {
  return ControlAs<controls::ComboBox>(ControlIdOf(field));
}

controls::LineEdit* ProfileEditorDialog::NameField() const {
  return ControlAs<controls::LineEdit>(kNameControlId);
}

bool ProfileEditorDialog::OnInitDialog() {
  const ProfileRec record = record_ != nullptr ? *record_ : DefaultProfile();
  for (const FieldInfo& info : ProfileFields()) {
    if (info.field == ProfileField::kPreTriggerTime || info.field == ProfileField::kPostTriggerTime)
      continue;
    Fill(List(info.field), ListEntriesFor(info.field, record.samplingFrequency));
  }
  NameField()->SetText(ProfileDisplayName(record));

  // Selected in the order the editor has always used; a code without an entry leaves
  // its list without a selection.
  for (ProfileField field :
       {ProfileField::kTriggerCount, ProfileField::kPulseTime, ProfileField::kWindowTime,
        ProfileField::kFileSpacingTime, ProfileField::kRecordingMode, ProfileField::kTimeExpansion,
        ProfileField::kReplayMode, ProfileField::kSamplingFrequency})
    List(field)->SelectByData(GetFieldCode(record, field));
  FillTriggerLists(record.samplingFrequency);
  for (ProfileField field :
       {ProfileField::kPreTriggerTime, ProfileField::kPostTriggerTime, ProfileField::kSaveMode,
        ProfileField::kTriggerSource, ProfileField::kHpFilter, ProfileField::kLedIntensity})
    List(field)->SelectByData(GetFieldCode(record, field));

  for (ProfileField field : kAutoRecordingFields) List(field)->setEnabled(true);
  // The recorder's names have at most 8 characters: longer text cannot be typed.
  NameField()->setMaxLength(kProfileNameCharacters);
  NameField()->setToolTip(QStringLiteral("At most %1 characters").arg(kProfileNameCharacters));
  unknownCodes_ = UnknownCodesText(record);
  return true;
}

std::string ProfileEditorDialog::UnknownCodesText(const ProfileRec& record) {
  std::string fields;
  for (const FieldInfo& info : ProfileFields()) {
    controls::ComboBox* list = List(info.field);
    if (list == nullptr || list->currentIndex() >= 0) continue;
    unknownFields_.push_back(info.field);
    fields += "\n" + std::string(info.label) + ": code " +
              std::to_string(GetFieldCode(record, info.field));
  }
  if (fields.empty()) return {};
  return "These settings hold values the recorder does not offer; their lists are empty. "
         "Choose a value for each before saving:" +
         fields;
}

void ProfileEditorDialog::showEvent(QShowEvent* event) {
  controls::TemplateDialog::showEvent(event);
  // Told once, when the editor opens; the lists stay empty until the person chooses.
  if (!unknownCodes_.empty()) {
    std::string text;
    text.swap(unknownCodes_);
    QMetaObject::invokeMethod(
        this, [this, text] { ui_.MessageBox(text); }, Qt::QueuedConnection);
  }
}

void ProfileEditorDialog::FillTriggerLists(uint8_t samplingCode) {
  Fill(List(ProfileField::kPreTriggerTime),
       ListEntriesFor(ProfileField::kPreTriggerTime, samplingCode));
  Fill(List(ProfileField::kPostTriggerTime),
       ListEntriesFor(ProfileField::kPostTriggerTime, samplingCode));
}

void ProfileEditorDialog::OnRecordingModeChanged() {
  int32_t mode = List(ProfileField::kRecordingMode)->GetSelectedData();
  std::optional<int> selected;
  if (mode != controls::ComboBox::kNoSelection) selected = mode;
  const bool enabled = AutoRecordingEnabled(selected);
  for (ProfileField field : kAutoRecordingFields) List(field)->setEnabled(enabled);
}

void ProfileEditorDialog::OnSamplingFrequencyChanged() {
  controls::ComboBox* frequency = List(ProfileField::kSamplingFrequency);
  if (frequency->currentIndex() < 0) return;
  // Both times must be chosen again for the new frequency.
  FillTriggerLists(frequency->GetSelectedByte());
}

void ProfileEditorDialog::OnSave() {
  const ProfileRec original = record_ != nullptr ? *record_ : DefaultProfile();
  FieldChoices choices{};
  for (const FieldInfo& info : ProfileFields())
    choices[static_cast<size_t>(info.field)] = List(info.field)->GetSelectedByte();
  ProfileSaveResult result = BuildSavedProfile(original, NameField()->GetText(), choices);
  if (!result.Ok()) {
    ui_.MessageBox(result.message);
    return;
  }
  // A list left empty since it opened on an unknown code would be stored as code 255.
  for (ProfileField field : unknownFields_) {
    if (List(field)->currentIndex() >= 0) continue;
    ui_.MessageBox("Choose a value for \"" + std::string(FieldInfoFor(field).label) + "\".");
    List(field)->setFocus();
    return;
  }
  if (record_ != nullptr) *record_ = result.record;
  accept();
}

}  // namespace tk6200::gui
