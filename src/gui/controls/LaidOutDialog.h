#pragma once

#include <QDialog>

namespace tk6200::controls {

// The base of the dialogs laid out by Qt's layouts: the dialog font, a resizable frame
// with caption, system menu and close box, and a default size given in dialog units
// (as the dialog had before it was resizable) that is never below what the layout needs.
class LaidOutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit LaidOutDialog(QWidget* parent = nullptr);
  ~LaidOutDialog() override;

 protected:
  // Call once the layout is complete: the size it opens with and its minimum size.
  void SetDefaultSize(int widthUnits, int heightUnits);
  void showEvent(QShowEvent* event) override;
};

}  // namespace tk6200::controls
