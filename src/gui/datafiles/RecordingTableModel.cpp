/*
 * Adapts the file management logic to Qt's table interface without keeping a copy of the rows.
 * Counts and texts are read from the logic on each request, so the views must be told whenever its
 * order or content changes. A sort does this with layout signals that carry the selection along, a
 * reload with a model reset.
 */
#include "gui/datafiles/RecordingTableModel.h"

#include <vector>

#include "gui/controls/QtText.h"

namespace tk6200::gui {

RecordingTableModel::RecordingTableModel(ui::FileManagementLogic& logic, QObject* parent)
    : QAbstractTableModel(parent), logic_(logic) {}

int RecordingTableModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent is a cell, and cells have no children.
  return parent.isValid() ? 0 : static_cast<int>(logic_.RowCount());
}

int RecordingTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(kListColumns.size());
}

QVariant RecordingTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
  const std::vector<std::string>& cells = logic_.Cells(static_cast<std::size_t>(index.row()));
  const auto column = static_cast<std::size_t>(index.column());
  // A row with fewer texts than there are columns gives empty cells at its end.
  return column < cells.size() ? controls::ToQString(cells[column]) : QVariant();
}

QVariant RecordingTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= columnCount())
    return {};
  return QString::fromUtf8(kListColumns[static_cast<std::size_t>(section)].heading);
}

void RecordingTableModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= columnCount()) return;
  // Must come before the persistent indices are read: selection models turn their ranges into
  // persistent indices on this signal.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // The selection follows its files: the persistent indices move with their rows.
  const QModelIndexList before = persistentIndexList();
  std::vector<std::size_t> files;
  files.reserve(static_cast<std::size_t>(before.size()));
  for (const QModelIndex& index : before)
    files.push_back(logic_.FileOfRow(static_cast<std::size_t>(index.row())));
  logic_.SortBy(column, order == Qt::AscendingOrder);
  // The inverse of FileOfRow. If rows 0, 1, 2 show files 2, 0, 1 and the sort makes that 0, 1, 2,
  // an index on row 0 stands for file 2 and moves to rowOfFile[2], row 2. This needs file numbers
  // below RowCount().
  std::vector<int> rowOfFile(logic_.RowCount());
  for (std::size_t row = 0; row < logic_.RowCount(); ++row)
    rowOfFile[logic_.FileOfRow(row)] = static_cast<int>(row);
  QModelIndexList after;
  after.reserve(before.size());
  for (qsizetype i = 0; i < before.size(); ++i)
    after << index(rowOfFile[files[static_cast<std::size_t>(i)]], before[i].column());
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// To be called once the logic holds its new rows. The reset makes views read everything again and
// drops selection and persistent indices.
void RecordingTableModel::Reload() {
  beginResetModel();
  endResetModel();
}

}  // namespace tk6200::gui
