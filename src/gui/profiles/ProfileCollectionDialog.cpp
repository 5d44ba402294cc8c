/*
 * Connects the shared list editor to the logic of a profile collection and lends that logic the
 * profile editor through a callback. Both ways of opening change the logic first and then refresh
 * the widgets.
 */
#include "gui/profiles/ProfileCollectionDialog.h"

#include "gui/profiles/ProfileEditorDialog.h"

namespace tk6200::gui {

// The base gets a reference to logic_ before it is constructed and may only keep it. The callback
// goes through the virtual RunEditor(), so an override is used.
ProfileCollectionDialog::ProfileCollectionDialog(UserInteraction& ui, QWidget* parent)
    : controls::ListEditorDialog(logic_, parent),
      ui_(ui),
      logic_(ui, [this](ProfileRec& record) { return RunEditor(record); }) {
  Build(QStringLiteral("Profiles"), QStringLiteral("Profile handling"));
}

ProfileCollectionDialog::~ProfileCollectionDialog() = default;

std::string ProfileCollectionDialog::OpenCollection(const std::string& path) {
  std::string message = logic_.OpenCollection(path);
  ShowState();
  return message;
}

std::string ProfileCollectionDialog::StartWithSavedProfile(const std::string& path) {
  std::string message = logic_.StartWithSavedProfile(path);
  ShowState();
  return message;
}

// Blocks until the editor closes. The record is changed only when this returns true.
bool ProfileCollectionDialog::RunEditor(ProfileRec& record) {
  ProfileEditorDialog editor(ui_, record, this);
  return editor.exec() == QDialog::Accepted;
}

}  // namespace tk6200::gui
