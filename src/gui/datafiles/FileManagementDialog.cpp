#include "gui/datafiles/FileManagementDialog.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <algorithm>
#include <optional>

#include "datafiles/GuanoEdit.h"
#include "gui/common/BackgroundTask.h"
#include "gui/controls/QtText.h"
#include "gui/datafiles/CopyAndRenameDialog.h"
#include "gui/datafiles/FileListSort.h"
#include "gui/datafiles/GuanoEditDialog.h"
#ifdef TK6200_HAVE_SPECTROGRAM
#include "gui/spectrogram/RecordingPane.h"
#endif

namespace tk6200::gui {
namespace {

LayoutRect ToLayout(const QRect& rect) {
  return LayoutRect{rect.left(), rect.top(), rect.left() + rect.width(),
                    rect.top() + rect.height()};
}

QRect ToQRect(const LayoutRect& rect) {
  return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// Where a row's file is in Files(): kept with the row, whatever order the list shows.
constexpr int kFileIndexRole = Qt::UserRole + 1;
constexpr int kSortKeyRole = Qt::UserRole + 2;

// A row that sorts by its columns' sort keys rather than by the texts shown.
class FileRow : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem& other) const override {
    const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
    return data(column, kSortKeyRole).toString() < other.data(column, kSortKeyRole).toString();
  }
};

// The pane as a widget; without spectrograms there is none.
#ifdef TK6200_HAVE_SPECTROGRAM
QWidget* AsWidget(RecordingPane* pane) {
  return pane;
}
#else
QWidget* AsWidget(RecordingPane*) {
  return nullptr;
}
#endif

}  // namespace

std::string SelectionExportTitle(size_t selected, size_t listed) {
  return "Export the " + std::to_string(selected) + " selected of " + std::to_string(listed) +
         " recordings";
}

const controls::DialogTemplate& FileManagementDialog::Template() {
  using controls::ControlKind;
  static const controls::DialogTemplate table{
      "File management",
      411,
      221,
      controls::DialogFrame::kSizingMinMax,
      {
          {kIdListView, ControlKind::kListView, nullptr, 7, 7, 397, 183, controls::kMultiSelect},
          {kIdListCopyRename, ControlKind::kPushButton, "Copy && Rename", 7, 199, 66, 15},
          {kIdListExport, ControlKind::kPushButton, "Export", 87, 199, 66, 15},
          {kIdListClose, ControlKind::kDefPushButton, "Close", 354, 200, 50, 14},
          // Survey fields for files already written (cleaned copies, other detectors').
          {kIdListMetadata, ControlKind::kPushButton, "Metadata...", 167, 199, 66, 15},
      }};
  return table;
}

FileManagementDialog::FileManagementDialog(const std::string& folder, UserInteraction& ui,
                                           QWidget* parent)
    : controls::TemplateDialog(Template(), parent), folder_(ResolveListFolder(folder)), ui_(ui) {
  view_ = ControlAs<QTreeWidget>(kIdListView);
  connect(view_, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
  OnClicked(kIdListCopyRename, [this] { OnCopyAndRename(); });
  OnClicked(kIdListExport, [this] { OnExport(); });
  OnClicked(kIdListMetadata, [this] { OnMetadata(); });
  OnClicked(kIdListClose, [this] { accept(); });
  // The folder listed is part of the title.
  setWindowTitle(QStringLiteral("%1 - %2").arg(QString::fromUtf8(Template().caption),
                                               controls::PathToQString(folder_)));
  setMinimumSize(MinimumSizeWithoutOverlap());
}

QSize FileManagementDialog::MinimumSizeWithoutOverlap() const {
  // The controls follow the window from their template places: "Close" moves with the
  // right edge, the buttons with the bottom edge. Below this size "Close" would reach
  // "Export" or the list would vanish behind the buttons.
  const auto& controls = Template().controls;
  const QRect list = TemplateRect(controls[0]);
  // The last button of the row (Metadata) must keep clear of "Close".
  const QRect exportButton = TemplateRect(controls[4]);
  const QRect close = TemplateRect(controls[3]);
  const int gap = Units().X(4);
  const int minimumListHeight = 4 * fontMetrics().height();
  const QSize full = Units().ToPixels(Template().width, Template().height);
  const int width = full.width() - (close.left() - (exportButton.right() + 1 + gap));
  const int height = full.height() - (list.height() - minimumListHeight);
  return QSize(width, height);
}

FileManagementDialog::~FileManagementDialog() = default;

QRect FileManagementDialog::ListRoom() const {
  QRect room = view_->geometry();
  if (QWidget* pane = AsWidget(pane_)) room = room.united(pane->geometry());
  return room;
}

bool FileManagementDialog::OnInitDialog() {
  QStringList headings;
  for (const ListColumn& column : kListColumns) headings << QString::fromUtf8(column.heading);
  view_->setColumnCount(static_cast<int>(kListColumns.size()));
  view_->setHeaderLabels(headings);
  for (size_t i = 0; i < kListColumns.size(); ++i)
    view_->setColumnWidth(static_cast<int>(i), kListColumns[i].width);

  {
    WaitCursor wait(ui_);
    // A folder of thousands of recordings takes a while to read: the window keeps
    // painting meanwhile.
    RunWithProgressDialog(parentWidget(),
                          QStringLiteral("Reading %1").arg(controls::PathToQString(folder_)),
                          [this] { files_ = ListRecordedFiles(folder_); }, {});
    // The list keeps its items in ascending order of the file name.
    SortByFileName(files_);
    QList<QTreeWidgetItem*> items;
    for (size_t row = 0; row < files_.size(); ++row) {
      QStringList cells;
      for (const std::string& cell : ListRowCells(files_[row])) cells << controls::ToQString(cell);
      auto* item = new FileRow(cells);
      item->setData(0, kFileIndexRole, static_cast<qulonglong>(row));
      for (int column = 0; column < cells.size(); ++column)
        item->setData(column, kSortKeyRole,
                      controls::ToQString(FileListSortKey(files_[row], row, column)));
      items << item;
    }
    view_->addTopLevelItems(items);
    // A click on a heading sorts by that column, a second click the other way round; at
    // first the list stands in its name order.
    view_->header()->setSortIndicator(0, Qt::AscendingOrder);
    view_->setSortingEnabled(true);
    WidenColumnsToContent();
    WidenToColumns();
    Control(kIdListCopyRename)->setEnabled(false);
    Control(kIdListMetadata)->setEnabled(false);
  }
#ifdef TK6200_HAVE_SPECTROGRAM
  // The pane takes its room beside the list: the window grows by it.
  pane_ = new RecordingPane(this);
  const int extra = Units().X(kPaneRoomUnits);
  QWidget* close = Control(kIdListClose);
  view_->resize(view_->width() + extra, view_->height());
  close->move(close->x() + extra, close->y());
  if (referenceTaken_) {
    reference_.client.right += extra;
    reference_.list.right += extra;
    reference_.closeButton.left += extra;
    reference_.closeButton.right += extra;
  }
  resize(width() + extra, height());
  pane_->show();
#endif
  return true;
}

void FileManagementDialog::resizeEvent(QResizeEvent* event) {
  controls::TemplateDialog::resizeEvent(event);
  QWidget* copy = Control(kIdListCopyRename);
  QWidget* exportButton = Control(kIdListExport);
  QWidget* close = Control(kIdListClose);
  if (view_ == nullptr || copy == nullptr || exportButton == nullptr || close == nullptr) return;
  TakeLayoutReference();
  FileListLayout placed = PlaceFileListControls(reference_, width(), height());
  QRect list = ToQRect(placed.list);
  if (QWidget* pane = AsWidget(pane_)) {
    // The pane takes the right part of the list's room, at least wide enough for its axes.
    const int gap = Units().X(4);
    const int paneWidth = std::max(Units().X(120), list.width() * 2 / 5);
    pane->setGeometry(list.right() + 1 - paneWidth, list.top(), paneWidth, list.height());
    list.setWidth(std::max(1, list.width() - paneWidth - gap));
  }
  view_->setGeometry(list);
  copy->setGeometry(ToQRect(placed.copyButton));
  exportButton->setGeometry(ToQRect(placed.exportButton));
  close->setGeometry(ToQRect(placed.closeButton));
  if (QWidget* metadata = Control(kIdListMetadata)) {
    // It keeps its distance to "Export" as the row of buttons moves.
    const auto& controls = Template().controls;
    const int offset = TemplateRect(controls[4]).left() - TemplateRect(controls[2]).left();
    metadata->setGeometry(ToQRect(placed.exportButton).translated(offset, 0));
  }
}

void FileManagementDialog::WidenColumnsToContent() {
  // The template widths were made for another system's font: a column is at least that
  // wide and as wide as its heading and its widest text.
  for (int i = 0; i < view_->columnCount(); ++i) {
    view_->resizeColumnToContents(i);  // heading and cells
    const int content = view_->columnWidth(i);
    view_->setColumnWidth(i, std::max(kListColumns[static_cast<size_t>(i)].width, content));
  }
}

void FileManagementDialog::RunCopyAndRename(const std::vector<std::string>& paths,
                                            const std::string& sourceFolder) {
  CopyAndRenameDialog dialog(paths, sourceFolder, ui_, this);
  dialog.exec();
}

std::vector<size_t> FileManagementDialog::SelectedRows() const {
  return RowsInViewOrder(true);
}

std::vector<size_t> FileManagementDialog::RowsInViewOrder(bool selectedOnly) const {
  std::vector<size_t> rows;
  for (int i = 0; i < view_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = view_->topLevelItem(i);
    if (selectedOnly && !item->isSelected()) continue;
    rows.push_back(static_cast<size_t>(item->data(0, kFileIndexRole).toULongLong()));
  }
  return rows;
}

void FileManagementDialog::WidenToColumns() {
  // The window opens wide enough to show every column whole, as far as the screen allows.
  int columns = 0;
  for (int i = 0; i < view_->columnCount(); ++i) columns += view_->columnWidth(i);
  const int frame = view_->width() - view_->viewport()->width();
  const int missing =
      columns + frame + view_->verticalScrollBar()->sizeHint().width() - view_->width();
  if (missing <= 0) return;
  TakeLayoutReference();
  int available = width() + missing;
  if (QScreen* screen = this->screen())
    available = std::min(available, screen->availableGeometry().width() * 95 / 100);
  if (available > width()) resize(available, height());
}

void FileManagementDialog::TakeLayoutReference() {
  if (referenceTaken_) return;
  QWidget* copy = Control(kIdListCopyRename);
  QWidget* exportButton = Control(kIdListExport);
  QWidget* close = Control(kIdListClose);
  // The reference is the layout as it stands before the first size change.
  reference_ =
      FileListLayout{ToLayout(rect()), ToLayout(view_->geometry()), ToLayout(copy->geometry()),
                     ToLayout(exportButton->geometry()), ToLayout(close->geometry())};
  referenceTaken_ = true;
}

void FileManagementDialog::OnSelectionChanged() {
  const std::vector<size_t> rows = SelectedRows();
  Control(kIdListCopyRename)->setEnabled(!rows.empty());
  Control(kIdListMetadata)->setEnabled(!rows.empty());
#ifdef TK6200_HAVE_SPECTROGRAM
  if (pane_ != nullptr) {
    // The recording last clicked, when it is among the selected ones.
    // Rows carry their file's index: the list may stand in another order than Files().
    QTreeWidgetItem* current = view_->currentItem();
    std::optional<size_t> row;
    if (current != nullptr && current->isSelected())
      row = static_cast<size_t>(current->data(0, kFileIndexRole).toULongLong());
    else if (!rows.empty())
      row = rows.front();
    pane_->SetRecording(row && *row < files_.size() ? files_[*row].header.path : std::string());
  }
#endif
}

void FileManagementDialog::OnExport() {
  FileDialogRequest request;
  request.save = true;
  request.defaultExtension = kExportDefaultExtension;
  request.filters = ParseFilter(kExportFilter);
  request.options = kHideReadOnly | kOverwritePrompt;
  // With rows selected only they are exported: the dialog and the status line say so.
  const std::vector<size_t> selected = SelectedRows();
  if (!selected.empty()) request.title = SelectionExportTitle(selected.size(), files_.size());
  auto chosen = ui_.ChooseFile(request);
  if (!chosen) return;
  // The rows go out in the order the list shows them.
  std::string message = ExportList(chosen->path, chosen->extension, files_,
                                   selected.empty() ? RowsInViewOrder(false) : selected);
  if (!message.empty())
    ui_.MessageBox(message);
  else if (ExportFormatForExtension(chosen->extension).kind == ExportKind::kNothing)
    return;
  else if (selected.empty())
    ui_.ShowStatus("List exported to " + chosen->path);
  else
    ui_.ShowStatus(SelectionExportTitle(selected.size(), files_.size()) + ": written to " +
                   chosen->path);
}

void FileManagementDialog::OnCopyAndRename() {
  std::vector<std::string> paths;
  // The rows are kept in the order the list shows them, so a row's path is its file's.
  for (size_t row : SelectedRows()) paths.push_back(files_[row].header.path);
  if (paths.empty()) {
    ui_.MessageBox(kNoFilesSelectedMessage);
    return;
  }
  RunCopyAndRename(paths, folder_);
  OnSelectionChanged();
}

std::optional<MetadataChanges> FileManagementDialog::AskForMetadataChanges(size_t fileCount) {
  GuanoEditDialog dialog(fileCount, this);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return MetadataChanges{dialog.FieldsToSet(), dialog.KeysToRemove()};
}

void FileManagementDialog::OnMetadata() {
  std::vector<std::string> paths;
  for (size_t row : SelectedRows()) paths.push_back(files_[row].header.path);
  if (paths.empty()) {
    ui_.MessageBox(kNoFilesSelectedMessage);
    return;
  }
  const std::optional<MetadataChanges> changes = AskForMetadataChanges(paths.size());
  if (!changes) return;
  size_t changed = 0;
  std::string failures;
  for (const std::string& path : paths) {
    const GuanoEditResult result = EditGuanoFields(path, changes->set, changes->remove);
    if (result.ok)
      ++changed;
    else
      failures += result.message + "\n";
  }
  const std::string summary = "Metadata changed in " + std::to_string(changed) + " of " +
                              std::to_string(paths.size()) + " files";
  ui_.ShowStatus(summary);
  if (!failures.empty()) ui_.MessageBox(failures + summary);
}

}  // namespace tk6200::gui
