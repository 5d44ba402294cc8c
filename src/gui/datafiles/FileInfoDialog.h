#pragma once

#include <array>
#include <string>

#include "gui/controls/LaidOutDialog.h"
#include "ui/FileInfoLogic.h"
#include "ui/UserInteraction.h"

class QLineEdit;
class QPushButton;

namespace tk6200::gui {

class SpectrogramView;

// Shows the recorder's metadata of one recording and saves it as a text file. A file
// that is not a recording ends the dialog before it is shown.
class FileInfoDialog : public controls::LaidOutDialog {
  Q_OBJECT

 public:
  FileInfoDialog(std::string path, UserInteraction& ui, QWidget* parent = nullptr);
  ~FileInfoDialog() override;

  // False when the file is no recording (said in a box when the dialog was made): exec()
  // then returns Rejected without showing the dialog.
  bool Loaded() const { return loaded_; }
  // The seven texts as the fields show them now.
  FileInfoTexts ShownTexts() const;

  QLineEdit* Field(ui::InfoField field) const { return fields_[static_cast<size_t>(field)]; }
  QLineEdit* PathField() const { return Field(ui::InfoField::kPath); }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CloseButton() const { return close_; }
  // The recording's picture under the fields; null in a build without it.
  SpectrogramView* PictureView() const { return view_; }

 public slots:
  int exec() override;

 private:
  void BuildLayout();

  ui::FileInfoLogic logic_;
  bool loaded_ = false;
  std::array<QLineEdit*, ui::kInfoFieldCount> fields_{};
  QPushButton* save_ = nullptr;
  QPushButton* close_ = nullptr;
  SpectrogramView* view_ = nullptr;
};

}  // namespace tk6200::gui
