/*
 * Gives layout-based dialogs their font, frame and opening size, and schedules a repaint each time
 * they are shown. The font is set in the constructor because SetDefaultSize() later converts its
 * dialog units with it.
 */
#include "gui/controls/LaidOutDialog.h"

#include <QLayout>

#include "gui/controls/DialogUnits.h"
#include "gui/controls/RepaintWhenMapped.h"

namespace tk6200::controls {

LaidOutDialog::LaidOutDialog(QWidget* parent) : QDialog(parent) {
  setFont(DialogFont());
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(false);
}

LaidOutDialog::~LaidOutDialog() = default;

void LaidOutDialog::SetDefaultSize(int widthUnits, int heightUnits) {
  const QSize needed = layout() != nullptr ? layout()->minimumSize() : QSize();
  setMinimumSize(needed);
  // expandedTo() compares width and height separately, so a default of 300 by 200 against a needed
  // 340 by 150 opens at 340 by 200.
  resize(DialogUnits(font()).ToPixels(widthUnits, heightUnits).expandedTo(needed));
}

void LaidOutDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  RepaintWhenMapped(this);
}

}  // namespace tk6200::controls
