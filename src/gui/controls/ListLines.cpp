/*
 * Creates the list widget of a dialog and keeps it in step with a vector of strings. Line numbers
 * equal row numbers, so what SelectedLine() returns can be used as an index into the vector last
 * given to ShowLines().
 */
#include "gui/controls/ListLines.h"

#include <QSignalBlocker>

#include "gui/controls/QtText.h"

namespace tk6200::controls {

QListWidget* NewLineList(const QString& accessibleName, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setFocusPolicy(Qt::StrongFocus);
  list->setAccessibleName(accessibleName);
  // Room for a few names even at the dialog's smallest size.
  const QFontMetrics metrics(parent != nullptr ? parent->font() : list->font());
  // With an average character width of 6 and a height of 13 this is 120 by 78 pixels.
  list->setMinimumSize(metrics.averageCharWidth() * 20, metrics.height() * 6);
  return list;
}

void ShowLines(QListWidget* list, const std::vector<std::string>& lines,
               std::optional<std::size_t> selected) {
  // Keeps a handler of the list's selection signals from running in the middle of the update, when
  // rows and lines may not match yet. The signals come back when the blocker goes out of scope.
  QSignalBlocker blocker(list);
  const int count = static_cast<int>(lines.size());
  while (list->count() > count) delete list->takeItem(list->count() - 1);
  for (int i = 0; i < count; ++i) {
    const QString text = ToQString(lines[static_cast<std::size_t>(i)]);
    if (i < list->count()) {
      // Existing items are reused, and rows missing at the end are appended below.
      if (list->item(i)->text() != text) list->item(i)->setText(text);
    } else {
      list->addItem(text);
    }
  }
  if (selected && *selected < lines.size()) {
    list->setCurrentRow(static_cast<int>(*selected), QItemSelectionModel::ClearAndSelect);
  } else {
    list->clearSelection();
    // NoUpdate moves only the current row and leaves the selection alone, which is why it is
    // cleared separately above.
    list->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
  }
}

std::optional<std::size_t> SelectedLine(const QListWidget* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  return static_cast<std::size_t>(list->row(selected.first()));
}

}  // namespace tk6200::controls
