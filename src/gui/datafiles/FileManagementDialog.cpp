#include "gui/datafiles/FileManagementDialog.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QTreeWidget>

#include "gui/controls/QtText.h"
#include "gui/datafiles/CopyAndRenameDialog.h"

namespace tk6200::gui {
namespace {

LayoutRect ToLayout(const QRect& rect) {
  return LayoutRect{rect.left(), rect.top(), rect.left() + rect.width(),
                    rect.top() + rect.height()};
}

QRect ToQRect(const LayoutRect& rect) {
  return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

}  // namespace

const controls::DialogTemplate& FileManagementDialog::Template() {
  using controls::ControlKind;
  static const controls::DialogTemplate table{
      "File management",
      411,
      221,
      controls::DialogFrame::SizingMinMax,
      {
          {kIdListView, ControlKind::ListView, nullptr, 7, 7, 397, 183, controls::kMultiSelect},
          {kIdListCopyRename, ControlKind::PushButton, "Copy && Rename", 7, 199, 66, 15},
          {kIdListExport, ControlKind::PushButton, "Export", 87, 199, 66, 15},
          {kIdListClose, ControlKind::DefPushButton, "Close", 354, 200, 50, 14},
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
  OnClicked(kIdListClose, [this] { accept(); });
}

FileManagementDialog::~FileManagementDialog() = default;

bool FileManagementDialog::OnInitDialog() {
  QStringList headings;
  for (const ListColumn& column : kListColumns) headings << QString::fromUtf8(column.heading);
  view_->setColumnCount(static_cast<int>(kListColumns.size()));
  view_->setHeaderLabels(headings);
  for (size_t i = 0; i < kListColumns.size(); ++i)
    view_->setColumnWidth(static_cast<int>(i), kListColumns[i].width);

  {
    WaitCursor wait(ui_);
    files_ = ListRecordedFiles(folder_);
    // The list keeps its items in ascending order of the file name.
    SortByFileName(files_);
    QList<QTreeWidgetItem*> items;
    for (const ListedFile& file : files_) {
      QStringList cells;
      for (const std::string& cell : ListRowCells(file)) cells << controls::ToQString(cell);
      items << new QTreeWidgetItem(cells);
    }
    view_->addTopLevelItems(items);
    Control(kIdListCopyRename)->setEnabled(false);
  }
  return true;
}

void FileManagementDialog::resizeEvent(QResizeEvent* event) {
  controls::TemplateDialog::resizeEvent(event);
  QWidget* copy = Control(kIdListCopyRename);
  QWidget* exportButton = Control(kIdListExport);
  QWidget* close = Control(kIdListClose);
  if (view_ == nullptr || copy == nullptr || exportButton == nullptr || close == nullptr) return;
  if (!referenceTaken_) {
    // The reference is the layout as it stands when the first size change arrives.
    reference_ =
        FileListLayout{ToLayout(rect()), ToLayout(view_->geometry()), ToLayout(copy->geometry()),
                       ToLayout(exportButton->geometry()), ToLayout(close->geometry())};
    referenceTaken_ = true;
  }
  FileListLayout placed = PlaceFileListControls(reference_, width(), height());
  view_->setGeometry(ToQRect(placed.list));
  copy->setGeometry(ToQRect(placed.copyButton));
  exportButton->setGeometry(ToQRect(placed.exportButton));
  close->setGeometry(ToQRect(placed.closeButton));
}

void FileManagementDialog::RunCopyAndRename(const std::vector<std::string>& paths,
                                            const std::string& sourceFolder) {
  CopyAndRenameDialog dialog(paths, sourceFolder, ui_, this);
  dialog.DoModal();
}

std::vector<size_t> FileManagementDialog::SelectedRows() const {
  std::vector<size_t> rows;
  for (int i = 0; i < view_->topLevelItemCount(); ++i)
    if (view_->topLevelItem(i)->isSelected()) rows.push_back(static_cast<size_t>(i));
  return rows;
}

void FileManagementDialog::OnSelectionChanged() {
  Control(kIdListCopyRename)->setEnabled(!SelectedRows().empty());
}

void FileManagementDialog::OnExport() {
  FileDialogRequest request;
  request.save = true;
  request.defaultExtension = kExportDefaultExtension;
  request.filters = ParseFilter(kExportFilter);
  request.options = kHideReadOnly | kOverwritePrompt;
  auto chosen = ui_.ChooseFile(request);
  if (!chosen) return;
  std::string message = ExportList(chosen->path, chosen->extension, files_, SelectedRows());
  if (!message.empty()) ui_.MessageBox(message);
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

}  // namespace tk6200::gui
