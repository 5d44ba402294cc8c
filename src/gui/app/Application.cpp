#include "gui/app/Application.h"

#include <QCoreApplication>

#include "gui/app/AppIcon.h"
#include "gui/app/MainWindow.h"
#include "gui/app/QtUserInteraction.h"

namespace tk6200::gui {

int Application::Run(const std::vector<std::string>& images) {
  // The name settings would be kept under; the program never stores any.
  QCoreApplication::setOrganizationName(QStringLiteral("Orvanet Korvanel Application"));
  QtUserInteraction ui;
  MainWindow dialog(ui, images);
  dialog.setWindowIcon(AppIcon());
  dialog.DoModal();
  return 0;
}

}  // namespace tk6200::gui
