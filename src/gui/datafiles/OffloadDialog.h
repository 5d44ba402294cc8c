#pragma once

#include <string>

#include "card/offload/Offload.h"
#include "gui/controls/LaidOutDialog.h"
#include "ui/OffloadJob.h"
#include "ui/UserInteraction.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tk6200::gui {

// "Offload": copies every file of the card into the archive, each verified by SHA-256
// before it gets its name, with the records of each night; shows how far it is and can
// be stopped between two files.
class OffloadDialog : public controls::LaidOutDialog {
  Q_OBJECT

 public:
  OffloadDialog(std::string card, UserInteraction& ui, QWidget* parent = nullptr);
  ~OffloadDialog() override;

  // The outcome of the last offload (empty before one ran).
  const OffloadSummary& Summary() const { return summary_; }

  QLineEdit* CardField() const { return card_; }
  QLineEdit* ArchiveField() const { return archive_; }
  QPushButton* BrowseButton() const { return browse_; }
  QLineEdit* SiteField() const { return site_; }
  QLineEdit* NameField() const { return name_; }
  QCheckBox* RecoverBox() const { return recover_; }
  QPushButton* OffloadButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  void BuildLayout();
  ui::OffloadFields Fields() const;
  void OnBrowse();
  void OnOk();

  UserInteraction& ui_;
  OffloadSummary summary_;
  QLineEdit* card_ = nullptr;
  QLineEdit* archive_ = nullptr;
  QPushButton* browse_ = nullptr;
  QLineEdit* site_ = nullptr;
  QLineEdit* name_ = nullptr;
  QCheckBox* recover_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace tk6200::gui
