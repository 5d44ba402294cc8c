#include "gui/profiles/ProfileCollectionDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/controls/ListLines.h"
#include "gui/controls/QtText.h"
#include "gui/profiles/ProfileEditorDialog.h"

namespace tk6200::gui {

ProfileCollectionDialog::ProfileCollectionDialog(UserInteraction& ui, QWidget* parent)
    : controls::LaidOutDialog(parent),
      ui_(ui),
      logic_(ui, [this](ProfileRec& record) { return RunEditor(record); }) {
  BuildLayout();
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    logic_.SelectionChanged(controls::SelectedLine(list_));
    logic_.Edit();
    ShowState();
  });
  auto onClick = [this](QPushButton* button, void (ui::ProfileCollectionLogic::*action)()) {
    connect(button, &QPushButton::clicked, this, [this, action] {
      (logic_.*action)();
      ShowState();
    });
  };
  onClick(addNew_, &ui::ProfileCollectionLogic::AddNew);
  onClick(addSaved_, &ui::ProfileCollectionLogic::AddSaved);
  onClick(edit_, &ui::ProfileCollectionLogic::Edit);
  onClick(delete_, &ui::ProfileCollectionLogic::Delete);
  onClick(save_, &ui::ProfileCollectionLogic::SaveProfile);
  connect(saveFile_, &QPushButton::clicked, this, [this] { OnSaveFile(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  ShowState();
  SetDefaultSize(241, 172);
  list_->setFocus(Qt::OtherFocusReason);
}

ProfileCollectionDialog::~ProfileCollectionDialog() = default;

void ProfileCollectionDialog::BuildLayout() {
  list_ = controls::NewLineList(QStringLiteral("Profiles"), this);

  auto* group = new QGroupBox(QStringLiteral("Profile handling"), this);
  auto* groupButtons = new QVBoxLayout(group);
  auto button = [](const char* text, QWidget* parent) {
    auto* made = new QPushButton(QString::fromUtf8(text), parent);
    made->setAccessibleName(made->text());
    return made;
  };
  addNew_ = button("Add new", group);
  addSaved_ = button("Add saved", group);
  edit_ = button("Edit", group);
  delete_ = button("Delete", group);
  save_ = button("Save", group);
  for (QPushButton* each : {addNew_, addSaved_, edit_, delete_, save_})
    groupButtons->addWidget(each);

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

std::string ProfileCollectionDialog::OpenCollection(const std::string& path) {
  std::string message = logic_.OpenCollection(path);
  ShowState();
  return message;
}

std::string ProfileCollectionDialog::StartWithSavedProfile(const std::string& path) {
  std::string message = logic_.StartWithSavedProfile(path);
  ShowState();
  return message;
}

void ProfileCollectionDialog::ShowState() {
  controls::ShowLines(list_, logic_.Lines(), logic_.Selected());
  const CollectionButtonStates& states = logic_.Buttons();
  addNew_->setEnabled(states.addNew);
  addSaved_->setEnabled(states.addSaved);
  edit_->setEnabled(states.edit);
  delete_->setEnabled(states.remove);
  save_->setEnabled(states.save);
  setWindowTitle(controls::PathToQString(logic_.Title()));
}

void ProfileCollectionDialog::OnSelectionChanged() {
  logic_.SelectionChanged(controls::SelectedLine(list_));
  ShowState();
}

void ProfileCollectionDialog::reject() {
  if (!logic_.MayClose()) return;
  controls::LaidOutDialog::reject();
}

bool ProfileCollectionDialog::RunEditor(ProfileRec& record) {
  ProfileEditorDialog editor(ui_, record, this);
  return editor.exec() == QDialog::Accepted;
}

void ProfileCollectionDialog::OnSaveFile() {
  const bool saved = logic_.SaveFile();
  ShowState();
  if (saved) accept();
}

}  // namespace tk6200::gui
