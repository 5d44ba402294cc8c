#pragma once

#include "gui/controls/TemplateDialog.h"

namespace tk6200::gui {

inline constexpr const char* kPublisherLine = "Orvanet field recording tools";

// The About box: icon, program name and version, publisher, OK.
class CAboutDlg : public frmk::TemplateDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
  static const frmk::DialogTemplate& Template();
};

}  // namespace tk6200::gui
