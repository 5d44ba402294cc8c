#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "datafiles/Guano.h"

class QPlainTextEdit;

namespace tk6200::gui {

// What to change in the GUANO metadata of recordings already written: fields to set, one
// "KEY: VALUE" per line (a key replaces the field of its key, a new key is added), and keys
// to remove, one per line. OK takes them only when every line is right and something is to
// change; otherwise the reason is shown and the dialog stays open.
class GuanoEditDialog : public QDialog {
 public:
  explicit GuanoEditDialog(size_t fileCount, QWidget* parent = nullptr);

  // Valid after accept().
  const GuanoFields& FieldsToSet() const { return set_; }
  const std::vector<std::string>& KeysToRemove() const { return remove_; }

  void accept() override;

 private:
  QPlainTextEdit* setText_;
  QPlainTextEdit* removeText_;
  GuanoFields set_;
  std::vector<std::string> remove_;
};

}  // namespace tk6200::gui
