/*
 * Edits one profile record through a name box and one drop-down list for each profile field. The
 * choices, selections and enabled states live in logic_; the controls only mirror them. A change
 * in a control goes through OnCommand into logic_, and ShowLists then brings the lists up to date.
 * The caller's record is overwritten in OnSave, once logic_ has delivered a record to save.
 */
#include "win32/ProfileEditorDialog.h"

#include <string>

#include "platform/windows/WideText.h"
#include "win32/res/ResourceIds.h"

namespace tk6200::win32 {
namespace {

// Posted from WM_INITDIALOG: the opening message is told once the editor shows.
constexpr UINT kTellOpeningMessage = WM_APP + 1;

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

// Builds logic_ anew for each call, before RunModal, because OnInitDialog already reads from it.
// record is kept by pointer and must outlive the dialog.
bool ProfileEditorDialog::Edit(HWND owner, ProfileRec& record) {
  record_ = &record;
  logic_.emplace(record);
  return RunModal(instance_, IDD_PROFILE_EDITOR, owner) == IDOK;
}

bool ProfileEditorDialog::OnClicked(int id) {
  if (id == IDOK) {
    OnSave();
    return true;
  }
  // IDCANCEL also lands here, so ModalDialog ends the dialog and OnSave's write never happens.
  return false;
}

bool ProfileEditorDialog::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message == kTellOpeningMessage) {
    if (std::string text = logic_->TakeOpeningMessage(); !text.empty()) ui_.MessageBox(text);
    return true;
  }
  return message == WM_COMMAND && OnCommand(LOWORD(wParam), HIWORD(wParam));
}

bool ProfileEditorDialog::OnCommand(int id, int code) {
  if (id == IDC_PROFILE_NAME && code == EN_CHANGE) {
    wchar_t name[64] = {};
    GetDlgItemTextW(dialog_, IDC_PROFILE_NAME, name, 64);
    logic_->SetName(Utf8FromWide(name));
    return true;
  }
  // Windows sends CBN_SELCHANGE for the user's choices but not for CB_SETCURSEL, so ShowLists does
  // not set off another round.
  if (code != CBN_SELCHANGE) return false;
  for (const FieldInfo& info : ProfileFields()) {
    if (ControlIdOf(info.field) != id) continue;
    const LRESULT index = SendMessageW(List(info.field), CB_GETCURSEL, 0, 0);
    std::optional<size_t> chosen;
    // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected; chosen then stays empty.
    if (index >= 0) chosen = static_cast<size_t>(index);
    // All lists are gone through, not just this one, since their selections and enabled states are
    // read afresh from logic_.
    ShowLists(logic_->Choose(info.field, chosen));
    return true;
  }
  return false;
}

HWND ProfileEditorDialog::List(ProfileField field) const {
  return GetDlgItem(dialog_, ControlIdOf(field));
}

bool ProfileEditorDialog::OnInitDialog() {
  SetWindowTextW(dialog_, WideFromUtf8(ui::kProfileEditorCaption).c_str());
  // The recorder's names have at most 8 characters: longer text cannot be typed.
  SendDlgItemMessageW(dialog_, IDC_PROFILE_NAME, EM_LIMITTEXT, ui::kProfileNameCharacters, 0);
  nameToolTip_.Attach(dialog_, IDC_PROFILE_NAME);
  nameToolTip_.SetText(ui::kProfileNameToolTip);
  SetDlgItemTextW(dialog_, IDC_PROFILE_NAME, WideFromUtf8(logic_->Name()).c_str());
  ShowLists(true);
  PostMessageW(dialog_, kTellOpeningMessage, 0, 0);
  return true;
}

void ProfileEditorDialog::ShowLists(bool refill) {
  for (const FieldInfo& info : ProfileFields()) {
    HWND list = List(info.field);
    const std::vector<ListEntry>& entries = logic_->Entries(info.field);
    // A differing count forces a refill even when none was asked for: a list showing 5 items is
    // rebuilt if logic_ now has 7 entries. With equal counts and refill false the old texts stay.
    if (refill || SendMessageW(list, CB_GETCOUNT, 0, 0) != static_cast<LRESULT>(entries.size())) {
      SendMessageW(list, CB_RESETCONTENT, 0, 0);
      for (const ListEntry& entry : entries) {
        const LRESULT index = SendMessageW(
            list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromUtf8(entry.text).c_str()));
        SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(index), entry.itemData);
      }
    }
    // Selection and Choose both use list positions as indexes into Entries, so the combo boxes
    // must keep the order in which the entries were added.
    const std::optional<size_t> selected = logic_->Selection(info.field);
    // An index of -1 clears the selection.
    SendMessageW(list, CB_SETCURSEL, selected ? static_cast<WPARAM>(*selected) : WPARAM(-1), 0);
    EnableWindow(list, logic_->Enabled(info.field) ? TRUE : FALSE);
  }
}

void ProfileEditorDialog::OnSave() {
  ui::ProfileEditorLogic::SaveOutcome outcome = logic_->Save(ui_);
  // Without a record the editor stays open, with the focus on the field that Save names, if there
  // is one.
  if (!outcome.record) {
    if (outcome.focus) SetFocus(List(*outcome.focus));
    return;
  }
  *record_ = *outcome.record;
  EndDialog(dialog_, IDOK);
}

}  // namespace tk6200::win32
