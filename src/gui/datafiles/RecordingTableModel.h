#pragma once

#include <QAbstractTableModel>

#include "ui/FileManagementLogic.h"

namespace tk6200::gui {

// The rows of the file management list as a table for Qt's views: the texts come from the
// logic in the order it shows them, and a sort asked for by the view is the logic's sort.
class RecordingTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit RecordingTableModel(ui::FileManagementLogic& logic, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  // The logic read its rows anew.
  void Reload();

 private:
  ui::FileManagementLogic& logic_;
};

}  // namespace tk6200::gui
