#pragma once

#include "app/UserInteraction.h"
#include "gui/controls/TemplateDialog.h"
#include "profiles/ProfileRec.h"
#include "profiles/ProfileTables.h"

namespace frmk {
class CtComboCls;
class CtEditCls;
}  // namespace frmk

namespace tk6200::gui {

// The editor of one recording profile. It writes the caller's record only when "Save"
// passes its checks; Cancel, Escape and the close box leave the record as it was.
class TK6200ProfileCls : public frmk::TemplateDialog {
  Q_OBJECT

 public:
  explicit TK6200ProfileCls(UserInteraction& ui, QWidget* parent = nullptr);
  ~TK6200ProfileCls() override;

  static const frmk::DialogTemplate& Template();

  // The record to edit; it must stay valid while the dialog runs.
  void SetProfile(ProfileRec* record) { record_ = record; }

  frmk::CtComboCls* List(ProfileField field) const;
  frmk::CtEditCls* NameField() const;

 protected:
  bool OnInitDialog() override;

 private:
  void FillTriggerLists(uint8_t samplingCode);
  void OnRecordingModeChanged();
  void OnSamplingFrequencyChanged();
  void OnSave();

  UserInteraction& ui_;
  ProfileRec* record_ = nullptr;
};

}  // namespace tk6200::gui
