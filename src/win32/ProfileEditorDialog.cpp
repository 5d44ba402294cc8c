#include "win32/ProfileEditorDialog.h"

#include "platform/windows/WideText.h"
#include "profiles/ProfileEditorModel.h"
#include "win32/res/ResourceIds.h"

namespace tk6200::win32 {
namespace {

// The "Auto recording" group, which follows the recording mode.
constexpr ProfileField kAutoRecordingFields[] = {
    ProfileField::kTriggerCount, ProfileField::kPulseTime, ProfileField::kWindowTime,
    ProfileField::kFileSpacingTime};
constexpr int kNameCharacters = 8;

}  // namespace

int ControlIdOf(ProfileField field) {
  switch (field) {
    case ProfileField::kRecordingMode:
      return IDC_RECORDING_MODE;
    case ProfileField::kPreTriggerTime:
      return IDC_PRE_TRIGGER_TIME;
    case ProfileField::kPostTriggerTime:
      return IDC_POST_TRIGGER_TIME;
    case ProfileField::kTimeExpansion:
      return IDC_TIME_EXPANSION;
    case ProfileField::kReplayMode:
      return IDC_REPLAY_MODE;
    case ProfileField::kSamplingFrequency:
      return IDC_SAMPLING_FREQUENCY;
    case ProfileField::kSaveMode:
      return IDC_SAVE_MODE;
    case ProfileField::kTriggerSource:
      return IDC_TRIGGER_SOURCE;
    case ProfileField::kHpFilter:
      return IDC_HP_FILTER;
    case ProfileField::kLedIntensity:
      return IDC_LED_INTENSITY;
    case ProfileField::kTriggerCount:
      return IDC_TRIGGER_COUNT;
    case ProfileField::kPulseTime:
      return IDC_PULSE_TIME;
    case ProfileField::kWindowTime:
      return IDC_WINDOW_TIME;
    case ProfileField::kFileSpacingTime:
      return IDC_FILE_SPACING_TIME;
  }
  return 0;
}

bool ProfileEditorDialog::Edit(HWND owner, ProfileRec& record) {
  record_ = &record;
  return DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_PROFILE_EDITOR), owner, DialogProc,
                         reinterpret_cast<LPARAM>(this)) == IDOK;
}

INT_PTR CALLBACK ProfileEditorDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<ProfileEditorDialog*>(lParam);
    self->dialog_ = dialog;
    self->OnInit();
    return TRUE;
  }
  auto* self = reinterpret_cast<ProfileEditorDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (self == nullptr || message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == IDOK) {
    self->OnSave();
  } else if (id == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
  } else if (code == CBN_SELCHANGE && id == IDC_RECORDING_MODE) {
    self->OnRecordingModeChanged();
  } else if (code == CBN_SELCHANGE && id == IDC_SAMPLING_FREQUENCY) {
    self->OnSamplingFrequencyChanged();
  } else {
    return FALSE;
  }
  return TRUE;
}

HWND ProfileEditorDialog::List(ProfileField field) const {
  return GetDlgItem(dialog_, ControlIdOf(field));
}

void ProfileEditorDialog::Fill(ProfileField field, const std::vector<ListEntry>& entries) {
  HWND list = List(field);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  for (const ListEntry& entry : entries) {
    const LRESULT index = SendMessageW(list, CB_ADDSTRING, 0,
                                       reinterpret_cast<LPARAM>(WideFromUtf8(entry.text).c_str()));
    SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(index), entry.itemData);
  }
}

void ProfileEditorDialog::SelectByData(ProfileField field, int data) {
  HWND list = List(field);
  const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    if (SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) {
      SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  }
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

int ProfileEditorDialog::SelectedData(ProfileField field) const {
  HWND list = List(field);
  const LRESULT index = SendMessageW(list, CB_GETCURSEL, 0, 0);
  if (index < 0) return -1;
  return static_cast<int>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

void ProfileEditorDialog::OnInit() {
  const ProfileRec& record = *record_;
  for (const FieldInfo& info : ProfileFields()) {
    if (info.field == ProfileField::kPreTriggerTime || info.field == ProfileField::kPostTriggerTime)
      continue;
    Fill(info.field, ListEntriesFor(info.field, record.samplingFrequency));
  }
  SetDlgItemTextW(dialog_, IDC_PROFILE_NAME, WideFromUtf8(ProfileDisplayName(record)).c_str());
  // The recorder's names have at most 8 characters: longer text cannot be typed.
  SendDlgItemMessageW(dialog_, IDC_PROFILE_NAME, EM_LIMITTEXT, kNameCharacters, 0);
  // Selected in the order the editor has always used; a code without an entry leaves
  // its list without a selection.
  for (ProfileField field :
       {ProfileField::kTriggerCount, ProfileField::kPulseTime, ProfileField::kWindowTime,
        ProfileField::kFileSpacingTime, ProfileField::kRecordingMode, ProfileField::kTimeExpansion,
        ProfileField::kReplayMode, ProfileField::kSamplingFrequency})
    SelectByData(field, GetFieldCode(record, field));
  FillTriggerLists(record.samplingFrequency);
  for (ProfileField field :
       {ProfileField::kPreTriggerTime, ProfileField::kPostTriggerTime, ProfileField::kSaveMode,
        ProfileField::kTriggerSource, ProfileField::kHpFilter, ProfileField::kLedIntensity})
    SelectByData(field, GetFieldCode(record, field));

  std::string fields;
  unknownFields_.clear();
  for (const FieldInfo& info : ProfileFields()) {
    if (SelectedData(info.field) >= 0) continue;
    unknownFields_.push_back(info.field);
    fields += "\n" + std::string(info.label) + ": code " +
              std::to_string(GetFieldCode(record, info.field));
  }
  if (!fields.empty())
    ui_.MessageBox(
        "These settings hold values the recorder does not offer; their lists are empty. "
        "Choose a value for each before saving:" +
        fields);
}

void ProfileEditorDialog::FillTriggerLists(uint8_t samplingCode) {
  Fill(ProfileField::kPreTriggerTime, ListEntriesFor(ProfileField::kPreTriggerTime, samplingCode));
  Fill(ProfileField::kPostTriggerTime,
       ListEntriesFor(ProfileField::kPostTriggerTime, samplingCode));
}

void ProfileEditorDialog::OnRecordingModeChanged() {
  const int mode = SelectedData(ProfileField::kRecordingMode);
  std::optional<int> selected;
  if (mode >= 0) selected = mode;
  const bool enabled = AutoRecordingEnabled(selected);
  for (ProfileField field : kAutoRecordingFields) EnableWindow(List(field), enabled ? TRUE : FALSE);
}

void ProfileEditorDialog::OnSamplingFrequencyChanged() {
  const int frequency = SelectedData(ProfileField::kSamplingFrequency);
  // Both times must be chosen again for the new frequency.
  if (frequency >= 0) FillTriggerLists(static_cast<uint8_t>(frequency));
}

void ProfileEditorDialog::OnSave() {
  FieldChoices choices{};
  for (const FieldInfo& info : ProfileFields()) {
    const int data = SelectedData(info.field);
    choices[static_cast<size_t>(info.field)] =
        SelectedByte(data >= 0 ? std::optional<int>(data) : std::nullopt);
  }
  wchar_t name[64] = {};
  GetDlgItemTextW(dialog_, IDC_PROFILE_NAME, name, 64);
  ProfileSaveResult result = BuildSavedProfile(*record_, Utf8FromWide(name), choices);
  if (!result.Ok()) {
    ui_.MessageBox(result.message);
    return;
  }
  // A list left empty since it opened on an unknown code would be stored as code 255.
  for (ProfileField field : unknownFields_) {
    if (SelectedData(field) >= 0) continue;
    ui_.MessageBox("Choose a value for \"" + std::string(FieldInfoFor(field).label) + "\".");
    SetFocus(List(field));
    return;
  }
  *record_ = result.record;
  EndDialog(dialog_, IDOK);
}

}  // namespace tk6200::win32
