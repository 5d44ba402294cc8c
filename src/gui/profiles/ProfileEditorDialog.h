#pragma once

#include <string>
#include <vector>

#include "ui/UserInteraction.h"
#include "gui/controls/TemplateDialog.h"
#include "profiles/ProfileRec.h"
#include "profiles/ProfileTables.h"

namespace tk6200::controls {
class ComboBox;
class LineEdit;
}  // namespace tk6200::controls

namespace tk6200::gui {

// The editor of one recording profile. It writes the caller's record only when "Save"
// passes its checks; Cancel, Escape and the close box leave the record as it was.
class ProfileEditorDialog : public controls::TemplateDialog {
  Q_OBJECT

 public:
  explicit ProfileEditorDialog(UserInteraction& ui, QWidget* parent = nullptr);
  ~ProfileEditorDialog() override;

  static const controls::DialogTemplate& Template();

  // The record to edit; it must stay valid while the dialog runs.
  void SetProfile(ProfileRec* record) { record_ = record; }

  controls::ComboBox* List(ProfileField field) const;
  controls::LineEdit* NameField() const;

 protected:
  bool OnInitDialog() override;
  void showEvent(QShowEvent* event) override;

 private:
  void FillTriggerLists(uint8_t samplingCode);
  void OnRecordingModeChanged();
  void OnSamplingFrequencyChanged();
  void OnSave();
  // The message for codes of the record that no list offers; empty when there are none.
  std::string UnknownCodesText(const ProfileRec& record);

  UserInteraction& ui_;
  ProfileRec* record_ = nullptr;
  std::string unknownCodes_;
  std::vector<ProfileField> unknownFields_;
};

// The longest profile name the recorder shows.
inline constexpr int kProfileNameCharacters = 8;

}  // namespace tk6200::gui
