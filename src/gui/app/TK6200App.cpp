#include "gui/app/TK6200App.h"

#include <QCoreApplication>

#include "gui/app/AppIcon.h"
#include "gui/app/QtUserInteraction.h"
#include "gui/app/TK6200Dlg.h"

namespace tk6200::gui {

int CTK6200App::InitInstance(const std::vector<std::string>& images) {
  // The name settings would be kept under; the program never stores any.
  QCoreApplication::setOrganizationName(QStringLiteral("Orvanet Korvanel Application"));
  QtUserInteraction ui;
  CTK6200Dlg dialog(ui, images);
  dialog.setWindowIcon(AppIcon());
  dialog.DoModal();
  return 0;
}

}  // namespace tk6200::gui
