#include "gui/datafiles/FileManagementDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/common/BackgroundTask.h"
#include "gui/controls/DialogUnits.h"
#include "gui/controls/QtText.h"
#include "gui/datafiles/CopyAndRenameDialog.h"
#include "gui/datafiles/GuanoEditDialog.h"
#include "gui/datafiles/RecordingTableModel.h"
#ifdef TK6200_HAVE_SPECTROGRAM
#include "gui/spectrogram/RecordingPane.h"
#endif

namespace tk6200::gui {
namespace {

// The list and the pane share the room beside each other three to two.
constexpr int kListStretch = 3;
constexpr int kPaneStretch = 2;

}  // namespace

FileManagementDialog::FileManagementDialog(const std::string& folder, UserInteraction& ui,
                                           QWidget* parent)
    : controls::LaidOutDialog(parent), ui_(ui), logic_(folder, ui) {
  setObjectName(QStringLiteral("fileManagement"));
  // The folder listed is part of the title.
  setWindowTitle(QStringLiteral("%1 - %2").arg(QString::fromUtf8(ui::kFileManagementCaption),
                                               controls::PathToQString(Folder())));
  BuildLayout();
  ReadFolder(parent);
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { OnSelectionChanged(); });
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { OnSelectionChanged(); });
  connect(copyRename_, &QPushButton::clicked, this, [this] { OnCopyAndRename(); });
  connect(export_, &QPushButton::clicked, this, [this] { logic_.Export(); });
  connect(metadata_, &QPushButton::clicked, this, [this] { OnMetadata(); });
  connect(close_, &QPushButton::clicked, this, [this] { accept(); });
  OnSelectionChanged();
  // The pane takes its room beside the list: the window is wider by it.
  SetDefaultSize(411 + (pane_ != nullptr ? kPaneRoomUnits : 0), 221);
  WidenToColumns();
  list_->setFocus(Qt::OtherFocusReason);
}

FileManagementDialog::~FileManagementDialog() {
  // The list asks its model for rows until it is gone, and the model reads the logic:
  // the list goes first, while the logic is still there.
  delete room_;
}

void FileManagementDialog::BuildLayout() {
  const controls::DialogUnits units(font());
  model_ = new RecordingTableModel(logic_, this);
  // The list and the pane share one room that takes all the window's growth.
  room_ = new QWidget(this);
  room_->setObjectName(QStringLiteral("recordingRoom"));
  list_ = new QTreeView(room_);
  list_->setObjectName(QStringLiteral("fileList"));
  list_->setAccessibleName(QStringLiteral("Recordings"));
  list_->setModel(model_);
  list_->setRootIsDecorated(false);
  list_->setItemsExpandable(false);
  list_->setUniformRowHeights(true);
  list_->setAllColumnsShowFocus(true);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->header()->setSectionsMovable(false);
  list_->header()->setStretchLastSection(false);
  list_->header()->setAccessibleName(QStringLiteral("Column headings"));
  // Four lines stay in view however small the window gets.
  list_->setMinimumHeight(4 * list_->fontMetrics().height() + list_->header()->sizeHint().height());

  auto button = [&](const char* text, const char* name, int widthUnits, int heightUnits) {
    auto* made = new QPushButton(QString::fromUtf8(text), this);
    made->setObjectName(QString::fromUtf8(name));
    // "&&" shows one ampersand; the accessible name is what the button shows.
    made->setAccessibleName(made->text().replace(QStringLiteral("&&"), QStringLiteral("&")));
    made->setMinimumSize(units.ToPixels(widthUnits, heightUnits));
    return made;
  };
  copyRename_ = button("Copy && Rename", "copyRename", 66, 15);
  export_ = button("Export", "export", 66, 15);
  // Survey fields for files already written (cleaned copies, other detectors').
  metadata_ = button("Metadata...", "metadata", 66, 15);
  close_ = button("Close", "close", 50, 14);
  close_->setDefault(true);

  auto* room = new QHBoxLayout(room_);
  room->setContentsMargins(0, 0, 0, 0);
  room->setSpacing(units.X(4));
  room->addWidget(list_, kListStretch);
#ifdef TK6200_HAVE_SPECTROGRAM
  pane_ = new RecordingPane(room_);
  pane_->setAccessibleName(QStringLiteral("Spectrogram"));
  // At least wide enough for its axes.
  pane_->setMinimumWidth(units.X(120));
  room->addWidget(pane_, kPaneStretch);
#endif

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(units.X(14));
  for (QPushButton* each : {copyRename_, export_, metadata_}) buttons->addWidget(each);
  buttons->addStretch(1);
  buttons->addWidget(close_);

  auto* all = new QVBoxLayout(this);
  all->setContentsMargins(units.X(7), units.Y(7), units.X(7), units.Y(6));
  all->setSpacing(units.Y(9));
  all->addWidget(room_, 1);
  all->addLayout(buttons);
}

void FileManagementDialog::ReadFolder(QWidget* progressParent) {
  WaitCursor wait(ui_);
  // A folder of thousands of recordings takes a while to read: the window keeps
  // painting meanwhile.
  RunWithProgressDialog(progressParent,
                        QStringLiteral("Reading %1").arg(controls::PathToQString(Folder())),
                        [this] { logic_.Read(); }, {});
  model_->Reload();
  // A click on a heading sorts by that column, a second click the other way round; at
  // first the list stands in its name order.
  list_->header()->setSortIndicator(0, Qt::AscendingOrder);
  list_->setSortingEnabled(true);
  WidenColumnsToContent();
}

QRect FileManagementDialog::ListRoom() const {
  return room_->geometry();
}

void FileManagementDialog::WidenColumnsToContent() {
  // The template widths were made for another system's font: a column is at least that
  // wide and as wide as its heading and its widest text.
  for (int i = 0; i < model_->columnCount(); ++i) {
    list_->resizeColumnToContents(i);  // heading and cells
    const int content = list_->columnWidth(i);
    list_->setColumnWidth(i, std::max(kListColumns[static_cast<size_t>(i)].width, content));
  }
}

void FileManagementDialog::WidenToColumns() {
  // The window opens wide enough to show every column whole, as far as the screen allows.
  layout()->setGeometry(rect());
  int columns = 0;
  for (int i = 0; i < model_->columnCount(); ++i) columns += list_->columnWidth(i);
  const int frame = 2 * list_->frameWidth();
  room_->layout()->setGeometry(room_->rect());
  int missing = columns + frame + list_->verticalScrollBar()->sizeHint().width() - list_->width();
  if (missing <= 0) return;
  // The list gets its share of what the window grows by.
  if (pane_ != nullptr) missing = missing * (kListStretch + kPaneStretch) / kListStretch;
  int available = width() + missing;
  if (QScreen* screen = this->screen())
    available = std::min(available, screen->availableGeometry().width() * 95 / 100);
  if (available > width()) resize(available, height());
}

void FileManagementDialog::RunCopyAndRename(const std::vector<std::string>& paths,
                                            const std::string& sourceFolder) {
  CopyAndRenameDialog dialog(paths, sourceFolder, ui_, this);
  dialog.exec();
}

void FileManagementDialog::OnSelectionChanged() {
  std::vector<size_t> rows;
  for (const QModelIndex& index : list_->selectionModel()->selectedRows())
    rows.push_back(static_cast<size_t>(index.row()));
  std::sort(rows.begin(), rows.end());
  const QModelIndex current = list_->selectionModel()->currentIndex();
  logic_.SelectionChanged(rows, current.isValid()
                                    ? std::optional<size_t>(static_cast<size_t>(current.row()))
                                    : std::nullopt);
  copyRename_->setEnabled(logic_.SelectionButtonsEnabled());
  metadata_->setEnabled(logic_.SelectionButtonsEnabled());
#ifdef TK6200_HAVE_SPECTROGRAM
  // Asked once per recording: a change of the current row alone does not ask again.
  const std::string recording = logic_.PaneRecording();
  if (pane_ != nullptr && recording != paneRecording_) {
    paneRecording_ = recording;
    pane_->SetRecording(recording);
  }
#endif
}

void FileManagementDialog::OnCopyAndRename() {
  const std::vector<std::string> paths = logic_.SelectedPaths();
  if (paths.empty()) return;
  RunCopyAndRename(paths, Folder());
  OnSelectionChanged();
}

std::optional<MetadataChanges> FileManagementDialog::AskForMetadataChanges(size_t fileCount) {
  GuanoEditDialog dialog(fileCount, this);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return MetadataChanges{dialog.FieldsToSet(), dialog.KeysToRemove()};
}

void FileManagementDialog::OnMetadata() {
  const std::vector<std::string> paths = logic_.SelectedPaths();
  if (paths.empty()) return;
  const std::optional<MetadataChanges> changes = AskForMetadataChanges(paths.size());
  if (changes) logic_.ChangeMetadata(paths, *changes);
}

}  // namespace tk6200::gui
