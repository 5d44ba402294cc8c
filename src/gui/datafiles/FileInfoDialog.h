#pragma once

#include <string>

#include "ui/UserInteraction.h"
#include "datafiles/FileInfo.h"
#include "gui/controls/TemplateDialog.h"

namespace tk6200::gui {

// Control ids of the information dialog.
enum FileInfoControl : int {
  kIdInfoClose = 1,
  kIdInfoSave = 2,
  kIdInfoPath = 1025,
  kIdInfoGpsTime = 1026,
  kIdInfoLatitude = 1028,
  kIdInfoLongitude = 1029,
  kIdInfoFirmware = 1030,
  kIdInfoDate = 1031,
  kIdInfoRecorderName = 1032,
};

// Shows the recorder's metadata of one recording and saves it as a text file. A file
// that is not a recording ends the dialog before it is shown.
class FileInfoDialog : public controls::TemplateDialog {
  Q_OBJECT

 public:
  FileInfoDialog(std::string path, UserInteraction& ui, QWidget* parent = nullptr);
  ~FileInfoDialog() override;

  static const controls::DialogTemplate& Template();

  // The seven texts as the fields show them now.
  FileInfoTexts ShownTexts() const;

 protected:
  bool OnInitDialog() override;

 private:
  std::string FieldText(int id) const;
  void OnSave();

  std::string path_;
  UserInteraction& ui_;
};

}  // namespace tk6200::gui
