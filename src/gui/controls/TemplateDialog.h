#pragma once

#include <QDialog>
#include <QHash>
#include <functional>
#include <vector>

#include "gui/controls/DialogUnits.h"

namespace tk6200::controls {

enum class ControlKind {
  kGroupBox,
  kLabel,          // plain left-aligned static text
  kPushButton,     // Button
  kDefPushButton,  // Button drawn in the default-button style
  kCheckBox,       // Button of the check-box kind
  kDropList,       // ComboBox, no edit field
  kEdit,           // LineEdit
  kListBox,        // QListWidget, single selection
  kListView,       // QTreeWidget in report view
  kCustom,         // made by the dialog's own factory
};

enum ControlFlag : unsigned {
  kReadOnly = 1u << 0,
  kCentered = 1u << 1,
  kSorted = 1u << 2,
  kMultiSelect = 1u << 3,
  // How a control follows a resizable dialog beyond the size its layout was made for:
  // its left or top edge moves with the right or bottom edge of the dialog (the control
  // keeps its size), or its right or bottom edge does (the control grows). Without any of
  // them a control keeps its place and size.
  kMoveRight = 1u << 4,
  kMoveDown = 1u << 5,
  kGrowRight = 1u << 6,
  kGrowDown = 1u << 7,
};

inline constexpr unsigned kAnchorFlags = kMoveRight | kMoveDown | kGrowRight | kGrowDown;
// A button of the bottom-right corner, and the content that takes the room.
inline constexpr unsigned kCorner = kMoveRight | kMoveDown;
inline constexpr unsigned kFill = kGrowRight | kGrowDown;

inline constexpr int kNoId = -1;

// One control of a dialog template: position and size in dialog units.
struct TemplateControl {
  int id;
  ControlKind kind;
  const char* text;
  int x, y, width, height;
  unsigned flags = 0;
};

// Modal: a fixed size. The sizing frames start at the template size and keep it as the
// smallest size, at which no control covers another.
enum class DialogFrame { kModal, kSizing, kSizingMinMax };

struct DialogTemplate {
  const char* caption;
  int width, height;
  DialogFrame frame;
  std::vector<TemplateControl> controls;  // in template order, which is also the tab order
  int defaultId = 1;                      // the button that answers the Enter key
};

// Paints a window again shortly after it was shown.
void RepaintWhenMapped(QWidget* window);

// Text of a static control as the dialog template writes it: "&&" stands for one "&".
QString StaticText(const char* templateText);

// A dialog built from a template table with absolute geometry in dialog units, so that
// it keeps the template's layout at any resolution. Every control carries its id as the
// dynamic property "controlId" and the object name "ctl<id>".
class TemplateDialog : public QDialog {
  Q_OBJECT

 public:
  using CustomFactory = std::function<QWidget*(const TemplateControl&, QWidget* parent)>;

  explicit TemplateDialog(const DialogTemplate& table, QWidget* parent = nullptr,
                          const CustomFactory& custom = {});
  ~TemplateDialog() override;

  QWidget* Control(int id) const { return controls_.value(id, nullptr); }
  // The widget of the template's index-th control (null for one not made).
  QWidget* ControlAt(size_t index) const {
    return index < ordered_.size() ? ordered_[index] : nullptr;
  }
  template <class T>
  T* ControlAs(int id) const {
    return qobject_cast<T*>(Control(id));
  }
  const DialogUnits& Units() const { return units_; }
  const DialogTemplate& TemplateTable() const { return table_; }
  // The template rectangle of a control in pixels.
  QRect TemplateRect(const TemplateControl& control) const;

  // The size at which the anchored controls sit at their template places.
  QSize LayoutBase() const { return layoutBase_; }

  // Runs the initialisation once; false when it ended the dialog before it was shown.
  bool InitDialog();
  // Initialises and runs the dialog modally; Rejected when initialisation ended it.
  int DoModal();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Makes a control follow the dialog's edges (kMoveRight ... kGrowDown) from the place
  // it has now, which is its place at LayoutBase(); replaces what the template said.
  void Anchor(QWidget* widget, unsigned edges);
  // The dialog's layout was made for this size (a dialog that adds controls below its
  // template grows its base by them); the controls follow the edges from there.
  void SetLayoutBase(QSize size);
  // The dialog's own initialisation, after the controls exist; false ends the dialog.
  virtual bool OnInitDialog() { return true; }
  // Connects a button's click to a handler.
  void OnClicked(int id, const std::function<void()>& handler);

 private:
  QWidget* CreateControl(const TemplateControl& control, const CustomFactory& custom);
  void ApplyAnchors();

  struct AnchoredControl {
    QWidget* widget;
    QRect base;
    unsigned edges;
  };

  DialogTemplate table_;
  DialogUnits units_;
  QHash<int, QWidget*> controls_;
  std::vector<QWidget*> ordered_;
  std::vector<AnchoredControl> anchored_;
  QSize layoutBase_;
  bool initialised_ = false;
  bool initResult_ = false;
};

}  // namespace tk6200::controls
