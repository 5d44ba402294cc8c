#include "gui/playlist/PlayListDialog.h"

#include <QListWidget>
#include <QSignalBlocker>

#include "gui/controls/QtText.h"

namespace tk6200::gui {
namespace {

enum : int {
  kIdSaveFile = 1,
  kIdCancel = 2,
  kIdAdd = 3,
  kIdDelete = 5,
  kIdMoveUp = 6,
  kIdMoveDown = 7,
  kIdList = 1008,
};

}  // namespace

const controls::DialogTemplate& PlayListDialog::Template() {
  using controls::ControlKind;
  static const controls::DialogTemplate table{
      "TK6200 Play list file",
      241,
      172,
      controls::DialogFrame::kSizing,
      {
          {kIdList, ControlKind::kListBox, nullptr, 7, 7, 155, 126, controls::kFill},
          {controls::kNoId, ControlKind::kGroupBox, "Play file", 170, 7, 64, 92,
           controls::kMoveRight},
          {kIdAdd, ControlKind::kDefPushButton, "Add", 176, 20, 50, 14, controls::kMoveRight},
          {kIdDelete, ControlKind::kDefPushButton, "Delete", 176, 38, 50, 14, controls::kMoveRight},
          {kIdMoveUp, ControlKind::kDefPushButton, "Move Up", 175, 56, 50, 14,
           controls::kMoveRight},
          {kIdMoveDown, ControlKind::kDefPushButton, "Move Down", 175, 74, 50, 14,
           controls::kMoveRight},
          {kIdSaveFile, ControlKind::kDefPushButton, "Save file", 123, 151, 50, 14,
           controls::kCorner},
          {kIdCancel, ControlKind::kPushButton, "Cancel", 184, 151, 50, 14, controls::kCorner},
      }};
  return table;
}

PlayListDialog::PlayListDialog(UserInteraction& ui, QWidget* parent)
    : controls::TemplateDialog(Template(), parent), ui_(ui) {
  list_ = ControlAs<QListWidget>(kIdList);
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { SetButtonStates(); });
  OnClicked(kIdAdd, [this] { OnAdd(); });
  OnClicked(kIdDelete, [this] { OnDelete(); });
  OnClicked(kIdMoveUp, [this] { OnMove(true); });
  OnClicked(kIdMoveDown, [this] { OnMove(false); });
  OnClicked(kIdSaveFile, [this] { OnSaveFile(); });
  OnClicked(kIdCancel, [this] { reject(); });
}

PlayListDialog::~PlayListDialog() = default;

std::string PlayListDialog::OpenPlayList(const std::string& path) {
  return playList_.OpenPlayList(path);
}

bool PlayListDialog::OnInitDialog() {
  QSignalBlocker blocker(list_);
  list_->clear();
  for (const std::string& line : playList_.Lines())
    list_->addItem(controls::ToQString(PlayListDisplayName(line)));
  SetButtonStates();
  ShowFileInTitle();
  return true;
}

std::string PlayListDialog::FileDescription() const {
  return playList_.IsNew() || playList_.FileName().empty() ? std::string("the new play list")
                                                           : playList_.FileName();
}

void PlayListDialog::ShowFileInTitle() {
  const QString caption = QString::fromUtf8(Template().caption);
  if (playList_.IsNew() || playList_.FileName().empty()) {
    setWindowTitle(caption);
    return;
  }
  setWindowTitle(
      QStringLiteral("%1 - %2").arg(caption, controls::PathToQString(playList_.FileName())));
}

void PlayListDialog::reject() {
  if (!unsaved_.MayDiscard(ui_, FileDescription())) return;
  controls::TemplateDialog::reject();
}

std::optional<size_t> PlayListDialog::SelectedLine() const {
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  return static_cast<size_t>(list_->row(selected.first()));
}

void PlayListDialog::SetButtonStates() {
  PlayListButtonStates states =
      PlayListButtons(static_cast<size_t>(list_->count()), SelectedLine());
  Control(kIdAdd)->setEnabled(states.add);
  // A greyed-out Add says why.
  Control(kIdAdd)->setToolTip(states.add ? QString() : QString::fromUtf8(kPlayListFullText));
  Control(kIdDelete)->setEnabled(states.remove);
  Control(kIdMoveUp)->setEnabled(states.moveUp);
  Control(kIdMoveDown)->setEnabled(states.moveDown);
}

void PlayListDialog::SelectQuietly(size_t line) {
  QSignalBlocker blocker(list_);
  list_->setCurrentRow(static_cast<int>(line), QItemSelectionModel::ClearAndSelect);
}

void PlayListDialog::OnAdd() {
  // An open dialog: it takes only existing files, several at once.
  FileDialogRequest request;
  request.defaultExtension = "WAV";
  request.filters = ParseFilter(kPlayListAddFilter);
  request.options = kFileMustExist | kAllowMultiSelect | kEnableSizing;
  auto chosen = ui_.ChooseFile(request);
  if (chosen) {
    std::vector<std::string> paths = chosen->paths;
    if (paths.empty()) paths.push_back(chosen->path);
    size_t added = 0;
    for (const std::string& path : paths) {
      if (!playList_.CanAdd()) {
        ui_.MessageBox(std::string(kPlayListFullText) + "\n" + std::to_string(added) + " of " +
                       std::to_string(paths.size()) + " files were added.");
        break;
      }
      std::string message = playList_.Add(path);
      if (!message.empty()) {
        ui_.MessageBox(message);
        break;
      }
      ++added;
      unsaved_.Changed();
      QSignalBlocker blocker(list_);
      list_->addItem(controls::ToQString(PlayListDisplayName(playList_.Lines().back())));
    }
  }
  SetButtonStates();
}

void PlayListDialog::OnDelete() {
  auto line = SelectedLine();
  if (!line) return;
  playList_.Remove(*line);
  unsaved_.Changed();
  {
    QSignalBlocker blocker(list_);
    delete list_->takeItem(static_cast<int>(*line));
    list_->clearSelection();
  }
  SetButtonStates();
}

void PlayListDialog::OnMove(bool up) {
  auto line = SelectedLine();
  if (!line) return;
  auto moved = up ? playList_.MoveUp(*line) : playList_.MoveDown(*line);
  if (moved) {
    unsaved_.Changed();
    QSignalBlocker blocker(list_);
    QListWidgetItem* item = list_->takeItem(static_cast<int>(*line));
    list_->insertItem(static_cast<int>(*moved), item);
  }
  SelectQuietly(moved ? *moved : *line);
  SetButtonStates();
}

void PlayListDialog::OnSaveFile() {
  if (playList_.IsNew()) {
    FileDialogRequest request;
    request.save = true;
    request.defaultExtension = "LST";
    request.initialName = playList_.FileName();
    request.filters = ParseFilter(kPlayListSaveFilter);
    request.options = kHideReadOnly | kCreatePrompt;
    auto chosen = ui_.ChooseFile(request);
    // No name chosen: the editor stays open with the list as it is.
    if (!chosen) return;
    playList_.SetFileName(chosen->path);
    ShowFileInTitle();
  }
  std::string message = playList_.SaveFile();
  if (!message.empty()) {
    ui_.MessageBox(message);
    return;
  }
  unsaved_.Saved();
  accept();
}

}  // namespace tk6200::gui
