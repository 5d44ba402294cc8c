#pragma once

#include <windows.h>
#undef MessageBox

#include "datafiles/Guano.h"
#include "ui/SurveySettings.h"
#include "ui/UserInteraction.h"
#include "win32/ModalDialog.h"

namespace tk6200::win32 {

// "Survey...": the GUANO fields, the recorder clock's zone and the time expansion of the
// cleaned copies. OK takes them only when every line and the zone are right; otherwise the
// reason is shown and the dialog stays open.
class SurveyFieldsDialog : public ModalDialog {
 public:
  SurveyFieldsDialog(HINSTANCE instance, UserInteraction& ui, ui::SurveyEntries entries)
      : instance_(instance), ui_(ui), entries_(std::move(entries)) {}
  // True when the person took the entries with OK.
  bool Run(HWND owner);

  // The entries and the settings they give; valid after Run() returned true.
  const ui::SurveyEntries& Entries() const { return entries_; }
  const GuanoSettings& Settings() const { return settings_; }

 private:
  bool OnInitDialog() override;
  bool OnClicked(int id) override;
  void OnOk();

  HINSTANCE instance_;
  UserInteraction& ui_;
  ui::SurveyEntries entries_;
  GuanoSettings settings_;
};

}  // namespace tk6200::win32
