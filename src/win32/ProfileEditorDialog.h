#pragma once

#include <windows.h>
#undef MessageBox

#include <cstdint>
#include <string>
#include <vector>

#include "profiles/ProfileRec.h"
#include "profiles/ProfileTables.h"
#include "ui/UserInteraction.h"

namespace tk6200::win32 {

// The editor of one recording profile (dialog 129): a drop-down list per coded field,
// the trigger-time lists built for the chosen sampling frequency, and the checks of
// "Save" before the record is written back.
class ProfileEditorDialog {
 public:
  ProfileEditorDialog(HINSTANCE instance, UserInteraction& ui) : instance_(instance), ui_(ui) {}
  // True when the person saved; record then holds the edited values.
  bool Edit(HWND owner, ProfileRec& record);

 private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  void OnInit();
  void OnSave();
  void OnRecordingModeChanged();
  void OnSamplingFrequencyChanged();
  void FillTriggerLists(uint8_t samplingCode);
  HWND List(ProfileField field) const;
  void Fill(ProfileField field, const std::vector<ListEntry>& entries);
  void SelectByData(ProfileField field, int data);
  // The selected item's data, or -1 when nothing is selected.
  int SelectedData(ProfileField field) const;

  HINSTANCE instance_;
  UserInteraction& ui_;
  HWND dialog_ = nullptr;
  ProfileRec* record_ = nullptr;
  std::vector<ProfileField> unknownFields_;
};

// The control id of a field's list.
int ControlIdOf(ProfileField field);

}  // namespace tk6200::win32
