/*
 * Serves as a push button or a check box, by the kind fixed at construction. Push buttons leave
 * sizing and painting to QPushButton, while check boxes are measured and drawn through the style's
 * check box elements.
 */
#include "gui/controls/Button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace tk6200::controls {

Button::Button(QWidget* parent, Kind kind) : QPushButton(parent), kind_(kind) {
  if (kind_ == Kind::kCheckBox) {
    setCheckable(true);
    // A check box never takes over the dialog's Enter key.
    setAutoDefault(false);
  }
}

Button::~Button() = default;

// Forwards to the virtual bool overload, so overriding that one changes both.
void Button::SetChecked(int value) {
  SetChecked(value != 0);
}

void Button::SetChecked(bool value) {
  if (isCheckable()) setChecked(value);
}

bool Button::IsChecked() const {
  return isCheckable() && isChecked();
}

QSize Button::sizeHint() const {
  if (kind_ == Kind::kPushButton) return QPushButton::sizeHint();
  QStyleOptionButton option;
  option.initFrom(this);
  option.text = text();
  // Measured with mnemonics in mind, so the ampersand that marks a shortcut key adds no width.
  QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
  return style()->sizeFromContents(QStyle::CT_CheckBox, &option, textSize, this);
}

// A check box may not shrink below its full hint, which keeps its text whole.
QSize Button::minimumSizeHint() const {
  return kind_ == Kind::kPushButton ? QPushButton::minimumSizeHint() : sizeHint();
}

void Button::paintEvent(QPaintEvent* event) {
  if (kind_ == Kind::kPushButton) {
    QPushButton::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionButton option;
  option.initFrom(this);
  option.text = text();
  // initFrom copies only general widget state, so the checked and pressed states are added by
  // hand.
  option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
  if (isDown()) option.state |= QStyle::State_Sunken;
  painter.drawControl(QStyle::CE_CheckBox, option);
}

}  // namespace tk6200::controls
