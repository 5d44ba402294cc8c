/*
 * Builds a dialog of Qt widgets from a table of controls measured in dialog units. The constructor
 * creates the controls, files them by id and by template position, places them and records the
 * anchored ones. DoModal() runs the one-time initialisation before it opens the dialog. From then
 * on each resize recomputes the anchored controls from their recorded rectangles and layoutBase_,
 * the size those rectangles belong to.
 */
#include "gui/controls/TemplateDialog.h"

#include <QAbstractItemView>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QResizeEvent>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "gui/controls/Button.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/LineEdit.h"

namespace tk6200::controls {

// Drops a single '&' and keeps one of each pair, so "&Save && E&xit" becomes "Save & Exit". An '&'
// at the very end is dropped too.
QString StaticText(const char* templateText) {
  QString source = QString::fromUtf8(templateText);
  QString shown;
  for (int i = 0; i < source.size(); ++i) {
    if (source[i] == QLatin1Char('&')) {
      if (i + 1 < source.size() && source[i + 1] == QLatin1Char('&')) {
        shown += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    shown += source[i];
  }
  return shown;
}

void RepaintWhenMapped(QWidget* window) {
  // Some X servers drop what a window shows before the window manager has mapped it,
  // and no expose follows: the window stays black. A second paint once it is mapped
  // puts its content there.
  for (int delay : {100, 400})
    QTimer::singleShot(delay, window, [window] {
      if (window->isVisible()) window->repaint();
    });
}

TemplateDialog::TemplateDialog(const DialogTemplate& table, QWidget* parent,
                               const CustomFactory& custom)
    : QDialog(parent), table_(table), units_(DialogFont()) {
  setFont(DialogFont());
  setWindowTitle(QString::fromUtf8(table_.caption));

  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (table_.frame == DialogFrame::kSizingMinMax)
    flags |= Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
  setWindowFlags(flags);

  QSize client = units_.ToPixels(table_.width, table_.height);
  // ApplyAnchors() measures growth from this size, so it has to match the size at which the
  // controls are placed below.
  layoutBase_ = client;
  if (table_.frame == DialogFrame::kModal) {
    setFixedSize(client);
  } else {
    resize(client);
    setMinimumSize(client);
    setSizeGripEnabled(false);
  }

  std::vector<QWidget*> groups;
  for (const TemplateControl& control : table_.controls) {
    QWidget* widget = CreateControl(control, custom);
    // A control that was not made is stored as null, so that positions in ordered_ stay equal to
    // positions in the template and ControlAt() finds the right widget.
    ordered_.push_back(widget);
    if (widget == nullptr) continue;
    widget->setProperty("controlId", control.id);
    if (control.id != kNoId) {
      widget->setObjectName(QStringLiteral("ctl%1").arg(control.id));
      // Must come before TemplateRect() is called below, which looks a drop list up by its id to
      // learn its closed height. If an id occurs twice, Control() finds the later widget.
      controls_.insert(control.id, widget);
    }
    widget->setGeometry(TemplateRect(control));
    // Anchor() records the widget's current geometry as its base, so the widget must already be in
    // place.
    if ((control.flags & kAnchorFlags) != 0) Anchor(widget, control.flags & kAnchorFlags);
    if (control.kind == ControlKind::kGroupBox) groups.push_back(widget);
  }
  // A group box frames controls that come before it in the template as well: it must
  // lie beneath them, or it would cover them.
  for (QWidget* group : groups) group->lower();

  // Nothing happens when the default id names no control or one that is not a Button.
  if (auto* button = ControlAs<Button>(table_.defaultId)) button->setDefault(true);
}

TemplateDialog::~TemplateDialog() = default;

QRect TemplateDialog::TemplateRect(const TemplateControl& control) const {
  QRect rect = units_.ToPixels(control.x, control.y, control.width, control.height);
  if (control.kind == ControlKind::kDropList) {
    // The template's height includes the dropped-down part; the closed list is as high
    // as the font needs.
    if (QWidget* widget = Control(control.id)) rect.setHeight(widget->sizeHint().height());
  }
  return rect;
}

QWidget* TemplateDialog::CreateControl(const TemplateControl& control,
                                       const CustomFactory& custom) {
  const QString text = QString::fromUtf8(control.text != nullptr ? control.text : "");
  switch (control.kind) {
    case ControlKind::kGroupBox: {
      auto* group = new QGroupBox(text, this);
      group->setFocusPolicy(Qt::NoFocus);
      return group;
    }
    case ControlKind::kLabel: {
      // A QLabel without a buddy would show the '&' markers as text, so they are taken out here.
      // Button and group box texts keep theirs, which Qt turns into keyboard shortcuts.
      auto* label = new QLabel(StaticText(control.text != nullptr ? control.text : ""), this);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case ControlKind::kPushButton:
    case ControlKind::kDefPushButton: {
      auto* button = new Button(this);
      button->setText(text);
      return button;
    }
    case ControlKind::kCheckBox: {
      auto* button = new Button(this, Button::Kind::kCheckBox);
      button->setText(text);
      return button;
    }
    case ControlKind::kDropList: {
      auto* combo = new ComboBox(this);
      combo->setEditable(false);
      QRect full = units_.ToPixels(control.x, control.y, control.width, control.height);
      int closed = combo->sizeHint().height();
      int row = combo->fontMetrics().height() + 2;
      // The height left below the closed list is divided into rows: 98 pixels in full, 22 closed
      // and 15 a row give (98 - 22) / 15 = 5 visible items. Both max() calls keep the result at 1
      // or more and the divisor above zero.
      combo->setMaxVisibleItems(std::max(1, (full.height() - closed) / std::max(1, row)));
      combo->setProperty("sortedList", (control.flags & kSorted) != 0);
      return combo;
    }
    case ControlKind::kEdit: {
      auto* edit = new LineEdit(this);
      edit->setReadOnly((control.flags & kReadOnly) != 0);
      if ((control.flags & kCentered) != 0) edit->setAlignment(Qt::AlignCenter);
      return edit;
    }
    case ControlKind::kListBox: {
      auto* list = new QListWidget(this);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      list->setFocusPolicy(Qt::StrongFocus);
      return list;
    }
    case ControlKind::kListView: {
      auto* view = new QTreeWidget(this);
      // Together with the next setting this makes the tree look and act like a flat table, with no
      // branch marks and nothing to expand.
      view->setRootIsDecorated(false);
      view->setItemsExpandable(false);
      view->setUniformRowHeights(true);
      view->setAllColumnsShowFocus(true);
      view->setSelectionBehavior(QAbstractItemView::SelectRows);
      view->setSelectionMode((control.flags & kMultiSelect) != 0
                                 ? QAbstractItemView::ExtendedSelection
                                 : QAbstractItemView::SingleSelection);
      view->header()->setStretchLastSection(false);
      view->header()->setSectionsMovable(false);
      return view;
    }
    case ControlKind::kCustom:
      // A dialog without a factory gets null here, which the constructor stores and then skips.
      return custom ? custom(control, this) : nullptr;
  }
  return nullptr;
}

void TemplateDialog::OnClicked(int id, const std::function<void()>& handler) {
  // The button is looked up at the time of the call, so it must already exist; an id that names no
  // button connects nothing.
  if (auto* button = ControlAs<QAbstractButton>(id))
    connect(button, &QAbstractButton::clicked, this, [handler] { handler(); });
}

bool TemplateDialog::InitDialog() {
  if (initialised_) return initResult_;
  // Set before OnInitDialog() runs, so a nested call returns false instead of starting the
  // initialisation again. Later calls return the stored result.
  initialised_ = true;
  initResult_ = OnInitDialog();
  if (initResult_) {
    // The first tab stop gets the focus, as it does when a dialog opens.
    for (const TemplateControl& control : table_.controls) {
      QWidget* widget = Control(control.id);
      // Controls without an id are passed over because Control() returns null for them, and so are
      // disabled ones and those reached only by mouse.
      if (widget != nullptr && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)) {
        widget->setFocus(Qt::OtherFocusReason);
        break;
      }
    }
  }
  return initResult_;
}

// Each widget has at most one record. Calling this again replaces the record with the widget's
// present geometry, and edges without an anchor flag just remove it, after which the widget stays
// where it is.
void TemplateDialog::Anchor(QWidget* widget, unsigned edges) {
  auto known = std::find_if(anchored_.begin(), anchored_.end(),
                            [widget](const AnchoredControl& a) { return a.widget == widget; });
  if (known != anchored_.end()) anchored_.erase(known);
  if ((edges & kAnchorFlags) != 0) anchored_.push_back({widget, widget->geometry(), edges});
}

void TemplateDialog::SetLayoutBase(QSize size) {
  layoutBase_ = size;
  // The controls are placed again at once, since the distance to the base has changed without a
  // resize event.
  ApplyAnchors();
}

// Starts from the recorded rectangles each time, so repeated resizing adds up no error. With a
// base of 400 by 300 and a dialog of 460 by 320, dx is 60 and dy is 20: a kCorner button at (310,
// 270) moves to (370, 290), and a kFill list of 290 by 250 grows to 350 by 270.
void TemplateDialog::ApplyAnchors() {
  const int dx = width() - layoutBase_.width();
  const int dy = height() - layoutBase_.height();
  for (const AnchoredControl& anchored : anchored_) {
    QRect rect = anchored.base;
    if ((anchored.edges & kMoveRight) != 0) rect.translate(dx, 0);
    if ((anchored.edges & kMoveDown) != 0) rect.translate(0, dy);
    // dx and dy are negative while the dialog is smaller than its base, so the size is stopped at
    // zero.
    if ((anchored.edges & kGrowRight) != 0) rect.setWidth(std::max(0, rect.width() + dx));
    if ((anchored.edges & kGrowDown) != 0) rect.setHeight(std::max(0, rect.height() + dy));
    anchored.widget->setGeometry(rect);
  }
}

void TemplateDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  ApplyAnchors();
}

void TemplateDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  RepaintWhenMapped(this);
}

int TemplateDialog::DoModal() {
  // Initialisation runs before exec(), so a dialog that ends itself there is never shown.
  if (!InitDialog()) return QDialog::Rejected;
  return exec();
}

}  // namespace tk6200::controls
