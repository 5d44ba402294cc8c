#pragma once

#include <QPushButton>

namespace tk6200::controls {

// A dialog button with typed access to its check state. The same class serves push
// buttons and check boxes, as one button class does in the dialogs it mirrors: a check
// box is a checkable button drawn as a check box.
class Button : public QPushButton {
  Q_OBJECT

 public:
  enum class Kind { kPushButton, kCheckBox };

  explicit Button(QWidget* parent = nullptr, Kind kind = Kind::kPushButton);
  ~Button() override;

  Kind ButtonKind() const { return kind_; }

  // Checks the button for a non-zero value, unchecks it for zero. A push button has no
  // check state and stays as it is.
  virtual void SetChecked(int value);
  virtual void SetChecked(bool value);
  // True exactly when the button shows the checked state.
  virtual bool IsChecked() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Kind kind_;
};

}  // namespace tk6200::controls
