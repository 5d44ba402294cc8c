#include "gui/playlist/PlayListDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/controls/ListLines.h"
#include "gui/controls/QtText.h"

namespace tk6200::gui {

PlayListDialog::PlayListDialog(UserInteraction& ui, QWidget* parent)
    : controls::LaidOutDialog(parent), logic_(ui) {
  BuildLayout();
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    logic_.SelectionChanged(controls::SelectedLine(list_));
    ShowState();
  });
  auto onClick = [this](QPushButton* button, void (ui::PlayListLogic::*action)()) {
    connect(button, &QPushButton::clicked, this, [this, action] {
      (logic_.*action)();
      ShowState();
    });
  };
  onClick(add_, &ui::PlayListLogic::Add);
  onClick(delete_, &ui::PlayListLogic::Delete);
  onClick(moveUp_, &ui::PlayListLogic::MoveUp);
  onClick(moveDown_, &ui::PlayListLogic::MoveDown);
  connect(saveFile_, &QPushButton::clicked, this, [this] { OnSaveFile(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  ShowState();
  SetDefaultSize(241, 172);
  list_->setFocus(Qt::OtherFocusReason);
}

PlayListDialog::~PlayListDialog() = default;

void PlayListDialog::BuildLayout() {
  list_ = controls::NewLineList(QStringLiteral("Play list"), this);

  auto* group = new QGroupBox(QStringLiteral("Play file"), this);
  auto* groupButtons = new QVBoxLayout(group);
  auto button = [](const char* text, QWidget* parent) {
    auto* made = new QPushButton(QString::fromUtf8(text), parent);
    made->setAccessibleName(made->text());
    return made;
  };
  add_ = button("Add", group);
  delete_ = button("Delete", group);
  moveUp_ = button("Move Up", group);
  moveDown_ = button("Move Down", group);
  for (QPushButton* each : {add_, delete_, moveUp_, moveDown_}) groupButtons->addWidget(each);

  auto* right = new QVBoxLayout;
  right->addWidget(group);
  right->addStretch(1);

  saveFile_ = button("Save file", this);
  cancel_ = button("Cancel", this);
  saveFile_->setDefault(true);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(saveFile_);
  bottom->addWidget(cancel_);

  auto* grid = new QGridLayout(this);
  grid->addWidget(list_, 0, 0);
  grid->addLayout(right, 0, 1);
  grid->addLayout(bottom, 1, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(0, 1);
}

std::string PlayListDialog::OpenPlayList(const std::string& path) {
  std::string message = logic_.OpenPlayList(path);
  ShowState();
  return message;
}

void PlayListDialog::ShowState() {
  controls::ShowLines(list_, logic_.Lines(), logic_.Selected());
  const PlayListButtonStates states = logic_.Buttons();
  add_->setEnabled(states.add);
  // A greyed-out Add says why.
  add_->setToolTip(controls::ToQString(logic_.AddToolTip()));
  delete_->setEnabled(states.remove);
  moveUp_->setEnabled(states.moveUp);
  moveDown_->setEnabled(states.moveDown);
  setWindowTitle(controls::PathToQString(logic_.Title()));
}

void PlayListDialog::reject() {
  if (!logic_.MayClose()) return;
  controls::LaidOutDialog::reject();
}

void PlayListDialog::OnSaveFile() {
  const bool saved = logic_.SaveFile();
  ShowState();
  if (saved) accept();
}

}  // namespace tk6200::gui
