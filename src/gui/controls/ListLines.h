#pragma once

#include <QListWidget>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tk6200::controls {

// A list that shows a dialog's lines: a single-selection list with the given accessible
// name.
QListWidget* NewLineList(const QString& accessibleName, QWidget* parent);

// Shows lines and a selection without reporting a selection change; the lines are
// written anew only where they differ.
void ShowLines(QListWidget* list, const std::vector<std::string>& lines,
               std::optional<std::size_t> selected);

// The selected line; nullopt when none is.
std::optional<std::size_t> SelectedLine(const QListWidget* list);

}  // namespace tk6200::controls
