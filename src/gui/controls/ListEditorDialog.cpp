/*
 * Connects the widgets of a list editor to its ListEditorLogic, which holds the lines, the
 * selection, the button states and the title. User actions are passed to the logic first, and
 * ShowState() then copies its state back to the widgets. A derived constructor has to call Build()
 * before the dialog is used, because the widget pointers are null until then.
 */
#include "gui/controls/ListEditorDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/controls/ListLines.h"
#include "gui/controls/QtText.h"

namespace tk6200::controls {
namespace {

QPushButton* NewButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setAccessibleName(button->text());
  return button;
}

}  // namespace

ListEditorDialog::ListEditorDialog(ui::ListEditorLogic& logic, QWidget* parent)
    : LaidOutDialog(parent), logic_(logic) {}

void ListEditorDialog::Build(const QString& listName, const QString& groupTitle) {
  // The widgets must exist before the connections below, and the group buttons must be complete
  // before the loop over them.
  BuildLayout(listName, groupTitle);
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    logic_.SelectionChanged(SelectedLine(list_));
    // This does not call itself again: ShowLines() blocks the list's signals while it sets the
    // selection.
    ShowState();
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    logic_.LineActivated(static_cast<std::size_t>(list_->row(item)));
    ShowState();
  });
  for (std::size_t index = 0; index < groupButtons_.size(); ++index) {
    // The index is captured by value, so each button keeps its own position in the logic's order
    // after the loop has ended.
    connect(groupButtons_[index], &QPushButton::clicked, this, [this, index] {
      logic_.PressGroupButton(index);
      ShowState();
    });
  }
  connect(saveFile_, &QPushButton::clicked, this, [this] { OnSaveFile(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  ShowState();
  // Comes after BuildLayout(), since the smallest size is read from the finished layout.
  SetDefaultSize(241, 172);
  list_->setFocus(Qt::OtherFocusReason);
}

ListEditorDialog::~ListEditorDialog() = default;

void ListEditorDialog::BuildLayout(const QString& listName, const QString& groupTitle) {
  list_ = NewLineList(listName, this);

  auto* group = new QGroupBox(groupTitle, this);
  auto* groupColumn = new QVBoxLayout(group);
  // The buttons are made once, in the logic's order; ShowState() later matches them to the logic
  // by position and changes only their enabled state and tool tip.
  for (const ui::ListEditorButton& each : logic_.GroupButtons()) {
    groupButtons_.push_back(NewButton(ToQString(each.text), group));
    groupColumn->addWidget(groupButtons_.back());
  }
  auto* right = new QVBoxLayout;
  right->addWidget(group);
  right->addStretch(1);

  saveFile_ = NewButton(QStringLiteral("Save file"), this);
  cancel_ = NewButton(QStringLiteral("Cancel"), this);
  saveFile_->setDefault(true);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(saveFile_);
  bottom->addWidget(cancel_);

  auto* grid = new QGridLayout(this);
  grid->addWidget(list_, 0, 0);
  grid->addLayout(right, 0, 1);
  grid->addLayout(bottom, 1, 0, 1, 2);
  // Only the list's column and row stretch, so the list takes the room gained when the dialog
  // grows.
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(0, 1);
}

void ListEditorDialog::ShowState() {
  ShowLines(list_, logic_.Lines(), logic_.Selected());
  const std::vector<ui::ListEditorButton> states = logic_.GroupButtons();
  for (std::size_t index = 0; index < states.size() && index < groupButtons_.size(); ++index) {
    groupButtons_[index]->setEnabled(states[index].enabled);
    groupButtons_[index]->setToolTip(ToQString(states[index].toolTip));
  }
  setWindowTitle(PathToQString(logic_.Title()));
}

void ListEditorDialog::reject() {
  // When the logic refuses, the base is not called and the dialog stays open with its contents
  // unchanged.
  if (!logic_.MayClose()) return;
  LaidOutDialog::reject();
}

void ListEditorDialog::OnSaveFile() {
  const bool saved = logic_.SaveFile();
  // Runs after a failed save as well, so that the widgets show whatever state the logic is in
  // while the dialog stays open. accept() does not pass through reject(), so MayClose() is not
  // asked after a save.
  ShowState();
  if (saved) accept();
}

}  // namespace tk6200::controls
