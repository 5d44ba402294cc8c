#pragma once

#include <string>
#include <vector>

#include "gui/controls/LaidOutDialog.h"
#include "ui/UserInteraction.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tk6200::gui {

// The user's documents folder, created when it is missing; empty when the platform
// cannot tell it.
std::string DocumentsFolderForCopies();

// Copies the selected recordings into one folder under names made of prefix, recording
// date, the file's own name and suffix. Existing files are never overwritten.
class CopyAndRenameDialog : public controls::LaidOutDialog {
  Q_OBJECT

 public:
  CopyAndRenameDialog(std::vector<std::string> sources, std::string sourceFolder,
                      UserInteraction& ui, QWidget* parent = nullptr);
  ~CopyAndRenameDialog() override;

  QLineEdit* DestinationField() const { return destination_; }
  QPushButton* BrowseButton() const { return browse_; }
  QCheckBox* WithDateBox() const { return withDate_; }
  QLineEdit* PrefixField() const { return prefix_; }
  QLineEdit* SuffixField() const { return suffix_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  void BuildLayout();
  void OnBrowse();
  void OnOk();

  std::vector<std::string> sources_;
  std::string sourceFolder_;
  UserInteraction& ui_;
  QLineEdit* destination_ = nullptr;
  QPushButton* browse_ = nullptr;
  QCheckBox* withDate_ = nullptr;
  QLineEdit* prefix_ = nullptr;
  QLineEdit* suffix_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace tk6200::gui
