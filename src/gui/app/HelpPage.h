#pragma once

#include <QDialog>

namespace tk6200::gui {

// A page of help text with a Close button; it can be made larger to read.
class HelpPage : public QDialog {
  Q_OBJECT

 public:
  HelpPage(const QString& title, const QString& html, QWidget* parent = nullptr);
};

}  // namespace tk6200::gui
