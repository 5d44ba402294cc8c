#pragma once

#include <array>

#include "gui/controls/LaidOutDialog.h"
#include "profiles/ProfileRec.h"
#include "profiles/ProfileTables.h"
#include "ui/UserInteraction.h"
#include "ui/profiles/ProfileEditorLogic.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tk6200::controls {
class ComboBox;
}  // namespace tk6200::controls

namespace tk6200::gui {

// The editor of one recording profile. It writes the caller's record only when "Save"
// passes its checks; Cancel, Escape and the close box leave the record as it was.
class ProfileEditorDialog : public controls::LaidOutDialog {
  Q_OBJECT

 public:
  // The record must stay valid while the dialog runs.
  ProfileEditorDialog(UserInteraction& ui, ProfileRec& record, QWidget* parent = nullptr);
  ~ProfileEditorDialog() override;

  controls::ComboBox* List(ProfileField field) const;
  QLabel* Label(ProfileField field) const;
  QLineEdit* NameField() const { return name_; }
  QGroupBox* AutoRecordingGroup() const { return autoRecording_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CancelButton() const { return cancel_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildLayout();
  // Shows the logic's lists: their entries where they changed, selections and states.
  void ShowLists(bool refill);
  void OnChosen(ProfileField field);
  void OnSave();

  UserInteraction& ui_;
  ProfileRec& record_;
  ui::ProfileEditorLogic logic_;
  QLineEdit* name_ = nullptr;
  std::array<controls::ComboBox*, kProfileFieldCount> lists_{};
  std::array<QLabel*, kProfileFieldCount> labels_{};
  QGroupBox* autoRecording_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace tk6200::gui
