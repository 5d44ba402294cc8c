/*
 * Carries out the profile collection dialog's actions and keeps the selection, the button states
 * and the unsaved mark beside the collection. The button states are a stored copy, so a step that
 * changes the count or the selection calls SetButtonStates afterwards; Edit is the exception,
 * clearing the selection and leaving them. Profiles made or edited here pass through the editor
 * and a name check before they are stored, while saved ones are read by the collection itself. A
 * successful SaveFile clears the mark, and MayClose asks while it is set.
 */
#include "ui/profiles/ProfileCollectionLogic.h"

#include <utility>

namespace tk6200::ui {

ProfileCollectionLogic::ProfileCollectionLogic(UserInteraction& ui, EditorRunner runEditor)
    : ui_(ui), runEditor_(std::move(runEditor)) {
  // The stored states need a first computation before the view reads them.
  SetButtonStates();
}

std::string ProfileCollectionLogic::OpenCollection(const std::string& path) {
  std::string message = collection_.OpenCollection(path);
  selected_.reset();
  SetButtonStates();
  return message;
}

std::string ProfileCollectionLogic::StartWithSavedProfile(const std::string& path) {
  // The empty path gives a new, empty collection for the saved profile to go into; a message at
  // this step ends the start before the profile's file is read.
  if (std::string message = OpenCollection(std::string()); !message.empty()) return message;
  std::string message = collection_.AddSaved(path);
  // The new collection is no file yet: closing it asks first.
  if (message.empty()) unsaved_.Changed();
  // The added profile changes the count that OpenCollection set the states from.
  SetButtonStates();
  return message;
}

std::vector<std::string> ProfileCollectionLogic::Lines() const {
  std::vector<std::string> lines;
  for (const ProfileRec& record : collection_.Profiles())
    lines.push_back(ProfileDisplayName(record));
  return lines;
}

std::string ProfileCollectionLogic::Title() const {
  if (collection_.IsNew() || collection_.FileName().empty()) return kProfileCollectionCaption;
  return std::string(kProfileCollectionCaption) + " - " + collection_.FileName();
}

std::string ProfileCollectionLogic::FileDescription() const {
  return collection_.IsNew() || collection_.FileName().empty()
             ? std::string("the new profile collection")
             : collection_.FileName();
}

void ProfileCollectionLogic::SetButtonStates() {
  buttons_ = CollectionButtons(collection_.Count(), selected_);
}

std::vector<ListEditorButton> ProfileCollectionLogic::GroupButtons() const {
  // PressGroupButton switches on these positions, so a button moved here must move there too.
  return {{"Add new", buttons_.addNew, {}},
          {"Add saved", buttons_.addSaved, {}},
          {"Edit", buttons_.edit, {}},
          {"Delete", buttons_.remove, {}},
          {"Save", buttons_.save, {}}};
}

void ProfileCollectionLogic::PressGroupButton(std::size_t index) {
  switch (index) {
    case 0:
      AddNew();
      break;
    case 1:
      AddSaved();
      break;
    case 2:
      Edit();
      break;
    case 3:
      Delete();
      break;
    case 4:
      SaveProfile();
      break;
    default:
      break;
  }
}

void ProfileCollectionLogic::LineActivated(std::size_t line) {
  // Edit works on the selection, so the line is selected first. A line past the end leaves no
  // selection, and Edit then returns at once.
  SelectionChanged(line);
  Edit();
}

void ProfileCollectionLogic::SelectionChanged(std::optional<std::size_t> line) {
  selected_ = line && *line < collection_.Count() ? line : std::nullopt;
  SetButtonStates();
}

bool ProfileCollectionLogic::EditWithUniqueName(ProfileRec& record,
                                                std::optional<std::size_t> line) {
  // After a clash the same record goes back to the editor, with what the editor wrote into it, so
  // the person does not start over. The loop ends with a free name or a cancelled editor.
  for (;;) {
    if (!runEditor_(record)) return false;
    const std::string name = ProfileDisplayName(record);
    bool taken = false;
    // The record's own line is passed over, so an edit that keeps its name does not clash with
    // itself. With nullopt, i != line holds for every i, and a new record is compared with all
    // entries.
    for (std::size_t i = 0; i < collection_.Count(); ++i)
      taken = taken || (i != line && ProfileDisplayName(collection_.Profiles()[i]) == name);
    if (!taken) return true;
    ui_.MessageBox("The collection has a profile named " + name +
                   " already.\nGive this profile another name.");
  }
}

void ProfileCollectionLogic::AddNew() {
  if (!collection_.CanAdd()) return;
  ProfileRec record = DefaultProfile();
  if (!EditWithUniqueName(record, std::nullopt)) return;
  // A record the collection refuses leaves the mark and the button states alone.
  if (!collection_.Add(record)) return;
  unsaved_.Changed();
  SetButtonStates();
}

void ProfileCollectionLogic::AddSaved() {
  FileDialogRequest request;
  request.defaultExtension = "kvspro";
  request.filters = ParseFilter(kSingleProfileFilter);
  request.options = kFileMustExist;
  auto chosen = ui_.ChooseFile(request);
  if (!chosen) return;
  std::string message = collection_.AddSaved(chosen->path);
  if (!message.empty()) {
    ui_.MessageBox(message);
    return;
  }
  unsaved_.Changed();
  SetButtonStates();
}

void ProfileCollectionLogic::Edit() {
  // The button can be enabled without a selection, because a finished edit clears the one and
  // leaves the other. A second press then ends here.
  if (!selected_ || *selected_ >= collection_.Count()) return;
  const std::size_t line = *selected_;
  // The editor works on a copy, so cancelling leaves the stored profile as it was.
  ProfileRec record = collection_.Profiles()[line];
  if (!EditWithUniqueName(record, line)) return;
  collection_.Replace(line, record);
  unsaved_.Changed();
  // The line is written anew and left without a selection; the buttons keep their states.
  selected_.reset();
}

void ProfileCollectionLogic::Delete() {
  if (!selected_ || *selected_ >= collection_.Count()) return;
  const std::size_t line = *selected_;
  if (ui_.MessageBox("Delete the profile " + ProfileDisplayName(collection_.Profiles()[line]) +
                         " from the collection?",
                     MsgButtons::kYesNo, MsgIcon::kQuestion) != MsgResult::kYes)
    return;
  collection_.Remove(line);
  unsaved_.Changed();
  // The index would now name the following profile or lie past the end.
  selected_.reset();
  SetButtonStates();
}

// Writes one profile to a file of its own and leaves the unsaved mark alone, since the
// collection's file is not written by this.
void ProfileCollectionLogic::SaveProfile() {
  if (!selected_ || *selected_ >= collection_.Count()) return;
  auto chosen = ui_.ChooseFile(SaveFileRequest("kvspro", kSingleProfileFilter));
  if (!chosen) return;
  std::string message = collection_.SaveProfile(*selected_, chosen->path);
  if (!message.empty())
    ui_.MessageBox(message);
  else
    ui_.ShowStatus("Profile saved to " + chosen->path);
}

bool ProfileCollectionLogic::SaveFile() {
  if (collection_.IsNew()) {
    auto chosen = ui_.ChooseFile(SaveFileRequest(
        "kvprof", kProfileCollectionFilter, collection_.FileName(), kHideReadOnly | kCreatePrompt));
    // No name chosen: the editor stays open with the collection as it is.
    if (!chosen) return false;
    // SaveFile writes under the collection's own name, so the chosen one must be set before it.
    collection_.SetFileName(chosen->path);
  }
  std::string message = collection_.SaveFile();
  if (!message.empty()) {
    ui_.MessageBox(message);
    return false;
  }
  // Reached only when the write gave no message; after a failure the mark stays, and closing still
  // asks.
  unsaved_.Saved();
  return true;
}

bool ProfileCollectionLogic::MayClose() {
  return unsaved_.MayDiscard(ui_, FileDescription());
}

}  // namespace tk6200::ui
