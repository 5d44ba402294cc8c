#include "gui/profiles/ProfileCollectionDialog.h"

#include <QListWidget>
#include <QSignalBlocker>

#include "gui/controls/QtText.h"
#include "gui/profiles/ProfileEditorDialog.h"

namespace tk6200::gui {
namespace {

enum : int {
  kIdSaveFile = 1,
  kIdCancel = 2,
  kIdAddNew = 3,
  kIdAddSaved = 4,
  kIdDelete = 5,
  kIdSave = 6,
  kIdEdit = 7,
  kIdList = 1008,
};

}  // namespace

const controls::DialogTemplate& ProfileCollectionDialog::Template() {
  using controls::ControlKind;
  static const controls::DialogTemplate table{
      "TK6200 recording profile file",
      241,
      172,
      controls::DialogFrame::kSizing,
      {
          {kIdList, ControlKind::kListBox, nullptr, 7, 7, 155, 126, controls::kFill},
          {controls::kNoId, ControlKind::kGroupBox, "Profile handling", 170, 7, 64, 109,
           controls::kMoveRight},
          {kIdAddNew, ControlKind::kDefPushButton, "Add new", 176, 20, 50, 14,
           controls::kMoveRight},
          {kIdAddSaved, ControlKind::kDefPushButton, "Add saved", 176, 38, 50, 14,
           controls::kMoveRight},
          {kIdEdit, ControlKind::kDefPushButton, "Edit", 176, 56, 50, 14, controls::kMoveRight},
          {kIdDelete, ControlKind::kDefPushButton, "Delete", 176, 74, 50, 14, controls::kMoveRight},
          {kIdSave, ControlKind::kDefPushButton, "Save", 176, 92, 50, 14, controls::kMoveRight},
          {kIdSaveFile, ControlKind::kDefPushButton, "Save file", 123, 151, 50, 14,
           controls::kCorner},
          {kIdCancel, ControlKind::kPushButton, "Cancel", 184, 151, 50, 14, controls::kCorner},
      }};
  return table;
}

ProfileCollectionDialog::ProfileCollectionDialog(UserInteraction& ui, QWidget* parent)
    : controls::TemplateDialog(Template(), parent), ui_(ui) {
  list_ = ControlAs<QListWidget>(kIdList);
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { SetButtonStates(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnEdit(); });
  OnClicked(kIdAddNew, [this] { OnAddNew(); });
  OnClicked(kIdAddSaved, [this] { OnAddSaved(); });
  OnClicked(kIdEdit, [this] { OnEdit(); });
  OnClicked(kIdDelete, [this] { OnDelete(); });
  OnClicked(kIdSave, [this] { OnSaveProfile(); });
  OnClicked(kIdSaveFile, [this] { OnSaveFile(); });
  OnClicked(kIdCancel, [this] { reject(); });
}

ProfileCollectionDialog::~ProfileCollectionDialog() = default;

std::string ProfileCollectionDialog::OpenCollection(const std::string& path) {
  return collection_.OpenCollection(path);
}

std::string ProfileCollectionDialog::StartWithSavedProfile(const std::string& path) {
  if (std::string message = collection_.OpenCollection(std::string()); !message.empty())
    return message;
  std::string message = collection_.AddSaved(path);
  // The new collection is no file yet: closing it asks first.
  if (message.empty()) unsaved_.Changed();
  return message;
}

bool ProfileCollectionDialog::OnInitDialog() {
  QSignalBlocker blocker(list_);
  list_->clear();
  for (const ProfileRec& record : collection_.Profiles())
    list_->addItem(controls::ToQString(ProfileDisplayName(record)));
  SetButtonStates();
  ShowFileInTitle();
  return true;
}

std::string ProfileCollectionDialog::FileDescription() const {
  return collection_.IsNew() || collection_.FileName().empty()
             ? std::string("the new profile collection")
             : collection_.FileName();
}

void ProfileCollectionDialog::ShowFileInTitle() {
  const QString caption = QString::fromUtf8(Template().caption);
  if (collection_.IsNew() || collection_.FileName().empty()) {
    setWindowTitle(caption);
    return;
  }
  setWindowTitle(
      QStringLiteral("%1 - %2").arg(caption, controls::PathToQString(collection_.FileName())));
}

void ProfileCollectionDialog::reject() {
  if (!unsaved_.MayDiscard(ui_, FileDescription())) return;
  controls::TemplateDialog::reject();
}

bool ProfileCollectionDialog::EditWithUniqueName(ProfileRec& record, std::optional<size_t> line) {
  for (;;) {
    if (!RunEditor(record)) return false;
    const std::string name = ProfileDisplayName(record);
    bool taken = false;
    for (size_t i = 0; i < collection_.Count(); ++i)
      taken = taken || (i != line && ProfileDisplayName(collection_.Profiles()[i]) == name);
    if (!taken) return true;
    ui_.MessageBox("The collection has a profile named " + name +
                   " already.\nGive this profile another name.");
  }
}

bool ProfileCollectionDialog::RunEditor(ProfileRec& record) {
  ProfileEditorDialog editor(ui_, this);
  editor.SetProfile(&record);
  return editor.DoModal() == QDialog::Accepted;
}

std::optional<size_t> ProfileCollectionDialog::SelectedLine() const {
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  return static_cast<size_t>(list_->row(selected.first()));
}

void ProfileCollectionDialog::SetButtonStates() {
  CollectionButtonStates states =
      CollectionButtons(static_cast<size_t>(list_->count()), SelectedLine());
  Control(kIdAddNew)->setEnabled(states.addNew);
  Control(kIdAddSaved)->setEnabled(states.addSaved);
  Control(kIdEdit)->setEnabled(states.edit);
  Control(kIdDelete)->setEnabled(states.remove);
  Control(kIdSave)->setEnabled(states.save);
}

void ProfileCollectionDialog::ClearSelectionQuietly() {
  // The buttons keep their states until the user selects again.
  QSignalBlocker blocker(list_);
  list_->clearSelection();
  list_->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
}

void ProfileCollectionDialog::OnAddNew() {
  if (!collection_.CanAdd()) return;
  ProfileRec record = DefaultProfile();
  if (!EditWithUniqueName(record, std::nullopt)) return;
  if (!collection_.Add(record)) return;
  unsaved_.Changed();
  {
    QSignalBlocker blocker(list_);
    list_->addItem(controls::ToQString(ProfileDisplayName(record)));
  }
  SetButtonStates();
}

void ProfileCollectionDialog::OnAddSaved() {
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
  {
    QSignalBlocker blocker(list_);
    list_->addItem(controls::ToQString(ProfileDisplayName(collection_.Profiles().back())));
  }
  SetButtonStates();
}

void ProfileCollectionDialog::OnEdit() {
  auto line = SelectedLine();
  if (!line || *line >= collection_.Count()) return;
  ProfileRec record = collection_.Profiles()[*line];
  if (!EditWithUniqueName(record, line)) return;
  collection_.Replace(*line, record);
  unsaved_.Changed();
  {
    QSignalBlocker blocker(list_);
    delete list_->takeItem(static_cast<int>(*line));
    list_->insertItem(static_cast<int>(*line), controls::ToQString(ProfileDisplayName(record)));
  }
  ClearSelectionQuietly();
}

void ProfileCollectionDialog::OnDelete() {
  auto line = SelectedLine();
  if (!line || *line >= collection_.Count()) return;
  if (ui_.MessageBox("Delete the profile " + ProfileDisplayName(collection_.Profiles()[*line]) +
                         " from the collection?",
                     MsgButtons::kYesNo, MsgIcon::kQuestion) != MsgResult::kYes)
    return;
  collection_.Remove(*line);
  unsaved_.Changed();
  {
    QSignalBlocker blocker(list_);
    delete list_->takeItem(static_cast<int>(*line));
    list_->clearSelection();
  }
  SetButtonStates();
}

void ProfileCollectionDialog::OnSaveProfile() {
  auto line = SelectedLine();
  if (!line) return;
  FileDialogRequest request;
  request.save = true;
  request.defaultExtension = "kvspro";
  request.filters = ParseFilter(kSingleProfileFilter);
  request.options = kOverwritePrompt | kHideReadOnly;
  auto chosen = ui_.ChooseFile(request);
  if (!chosen) return;
  std::string message = collection_.SaveProfile(*line, chosen->path);
  if (!message.empty())
    ui_.MessageBox(message);
  else
    ui_.ShowStatus("Profile saved to " + chosen->path);
}

void ProfileCollectionDialog::OnSaveFile() {
  if (collection_.IsNew()) {
    FileDialogRequest request;
    request.save = true;
    request.defaultExtension = "kvprof";
    request.initialName = collection_.FileName();
    request.filters = ParseFilter(kProfileCollectionFilter);
    request.options = kHideReadOnly | kCreatePrompt;
    auto chosen = ui_.ChooseFile(request);
    // No name chosen: the editor stays open with the collection as it is.
    if (!chosen) return;
    collection_.SetFileName(chosen->path);
    ShowFileInTitle();
  }
  std::string message = collection_.SaveFile();
  if (!message.empty()) {
    ui_.MessageBox(message);
    return;
  }
  unsaved_.Saved();
  accept();
}

}  // namespace tk6200::gui
