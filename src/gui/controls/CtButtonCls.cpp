/*
 * Makes one QPushButton subclass serve both as a push button and as a check box. The kind chosen
 * at construction decides whether size and painting are left to QPushButton or asked of the style
 * as a check box, while the checked state itself stays in the Qt base class.
 */
#include "gui/controls/CtButtonCls.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace frmk {

CtButtonCls::CtButtonCls(QWidget* parent, Kind kind) : QPushButton(parent), kind_(kind) {
  if (kind_ == Kind::CheckBox) {
    setCheckable(true);
    // A check box never takes over the dialog's Enter key.
    setAutoDefault(false);
  }
}

CtButtonCls::~CtButtonCls() = default;

void CtButtonCls::SetChecked(int value) {
  SetChecked(value != 0);
}

void CtButtonCls::SetChecked(bool value) {
  if (isCheckable()) setChecked(value);
}

bool CtButtonCls::IsChecked() const {
  // A plain push button reports false, since only a checkable one has a state to ask for.
  return isCheckable() && isChecked();
}

QSize CtButtonCls::sizeHint() const {
  if (kind_ == Kind::PushButton) return QPushButton::sizeHint();
  QStyleOptionButton option;
  option.initFrom(this);
  option.text = text();
  QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
  return style()->sizeFromContents(QStyle::CT_CheckBox, &option, textSize, this);
}

QSize CtButtonCls::minimumSizeHint() const {
  return kind_ == Kind::PushButton ? QPushButton::minimumSizeHint() : sizeHint();
}

void CtButtonCls::paintEvent(QPaintEvent* event) {
  if (kind_ == Kind::PushButton) {
    QPushButton::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionButton option;
  option.initFrom(this);
  option.text = text();
  // initFrom() takes over general widget state such as enabled and focus; on, off and pressed have
  // to be added here or the mark would not show them.
  option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
  if (isDown()) option.state |= QStyle::State_Sunken;
  painter.drawControl(QStyle::CE_CheckBox, option);
}

}  // namespace frmk
