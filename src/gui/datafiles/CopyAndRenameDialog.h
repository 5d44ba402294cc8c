#pragma once

#include <string>
#include <vector>

#include "ui/UserInteraction.h"
#include "gui/controls/TemplateDialog.h"

namespace tk6200::gui {

enum CopyRenameControl : int {
  kIdCopyOk = 1,
  kIdCopyCancel = 2,
  kIdCopyDestination = 1029,
  kIdCopyBrowse = 1030,
  kIdCopyWithDate = 1031,
  kIdCopyPrefix = 1032,
  kIdCopySuffix = 1033,
};

// The user's documents folder, created when it is missing; empty when the platform
// cannot tell it.
std::string DocumentsFolderForCopies();

// Copies the selected recordings into one folder under names made of prefix, recording
// date, the file's own name and suffix. Existing files are never overwritten.
class CopyAndRenameDialog : public controls::TemplateDialog {
  Q_OBJECT

 public:
  CopyAndRenameDialog(std::vector<std::string> sources, std::string sourceFolder,
                      UserInteraction& ui, QWidget* parent = nullptr);
  ~CopyAndRenameDialog() override;

  static const controls::DialogTemplate& Template();

 protected:
  bool OnInitDialog() override;

 private:
  void OnBrowse();
  void OnOk();

  std::vector<std::string> sources_;
  std::string sourceFolder_;
  UserInteraction& ui_;
};

}  // namespace tk6200::gui
