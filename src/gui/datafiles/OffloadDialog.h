#pragma once

#include <string>

#include "ui/UserInteraction.h"
#include "card/offload/Offload.h"
#include "gui/controls/TemplateDialog.h"

namespace tk6200::gui {

enum OffloadControl : int {
  kIdOffloadOk = 1,
  kIdOffloadCancel = 2,
  kIdOffloadCard = 1101,
  kIdOffloadArchive = 1102,
  kIdOffloadBrowse = 1103,
  kIdOffloadSite = 1104,
  kIdOffloadName = 1105,
  kIdOffloadRecover = 1106,
};

inline constexpr const char* kOffloadFolderTitle = "Please select the archive folder :";

// "Offload": copies every file of the card into the archive, each verified by SHA-256
// before it gets its name, with the records of each night; shows how far it is and can
// be stopped between two files.
class OffloadDialog : public controls::TemplateDialog {
  Q_OBJECT

 public:
  OffloadDialog(std::string card, UserInteraction& ui, QWidget* parent = nullptr);
  ~OffloadDialog() override;

  static const controls::DialogTemplate& Template();
  // The outcome of the last offload (empty before one ran).
  const OffloadSummary& Summary() const { return summary_; }

 protected:
  bool OnInitDialog() override;

 private:
  void OnBrowse();
  void OnOk();

  std::string card_;
  UserInteraction& ui_;
  OffloadSummary summary_;
};

// The closing message of an offload.
std::string OffloadSummaryText(const OffloadSummary& summary, const std::string& archive);

}  // namespace tk6200::gui
