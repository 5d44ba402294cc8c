/*
 * Declares the About box and gives callers read access to its two text labels and its OK button.
 */
#pragma once

#include "gui/controls/LaidOutDialog.h"

class QLabel;
class QPushButton;

namespace tk6200::gui {

inline constexpr const char* kPublisherLine = "Orvanet field recording tools";

// The About box: icon, program name and version, publisher, OK.
class AboutDialog : public controls::LaidOutDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget* parent = nullptr);
  ~AboutDialog() override;

  QLabel* VersionLabel() const { return version_; }
  QLabel* PublisherLabel() const { return publisher_; }
  QPushButton* OkButton() const { return ok_; }

 private:
  // Created as children of the dialog, which deletes them; pointers handed out end with it.
  QLabel* version_ = nullptr;
  QLabel* publisher_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace tk6200::gui
