#pragma once

#include <QString>
#include <cstddef>
#include <vector>

#include "gui/controls/LaidOutDialog.h"
#include "ui/ListEditorLogic.h"

class QListWidget;
class QPushButton;

namespace tk6200::controls {

// The face of a list editor: the list on the left, the logic's button group beside it and
// "Save file" and "Cancel" under both. Everything it shows comes from the logic.
class ListEditorDialog : public LaidOutDialog {
  Q_OBJECT

 public:
  ~ListEditorDialog() override;

  QListWidget* List() const { return list_; }
  // The group's button at `index`, in the logic's order.
  QPushButton* GroupButton(std::size_t index) const { return groupButtons_.at(index); }
  QPushButton* SaveFileButton() const { return saveFile_; }
  QPushButton* CancelButton() const { return cancel_; }

 public slots:
  // Escape, Cancel and the close box: unsaved changes are not dropped without a question.
  void reject() override;

 protected:
  // `logic` is a member of the derived dialog, not yet made while this base is: the
  // derived constructor calls Build() once it is.
  ListEditorDialog(ui::ListEditorLogic& logic, QWidget* parent);
  // Makes the controls and shows the logic's state.
  void Build(const QString& listName, const QString& groupTitle);
  // Shows the logic's state: the lines, the selection, the buttons and the title.
  void ShowState();

 private:
  void BuildLayout(const QString& listName, const QString& groupTitle);
  void OnSaveFile();

  ui::ListEditorLogic& logic_;
  QListWidget* list_ = nullptr;
  std::vector<QPushButton*> groupButtons_;
  QPushButton* saveFile_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace tk6200::controls
