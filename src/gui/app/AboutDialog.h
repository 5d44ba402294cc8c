#pragma once

#include "gui/controls/TemplateDialog.h"

namespace tk6200::gui {

inline constexpr const char* kPublisherLine = "Orvanet field recording tools";

// The About box: icon, program name and version, publisher, OK.
class AboutDialog : public controls::TemplateDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget* parent = nullptr);
  static const controls::DialogTemplate& Template();
};

}  // namespace tk6200::gui
