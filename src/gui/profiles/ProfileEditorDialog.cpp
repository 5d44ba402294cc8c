/*
 * Shows one recording profile as a name and a set of lists and lets its logic decide what each
 * list offers. The widgets are built, filled from the logic and then connected. A choice goes to
 * the logic, which may change other lists, so all of them are brought up to date afterwards. Edits
 * stay in the logic until a save succeeds; only then is the caller's record overwritten and the
 * dialog accepted.
 */
#include "gui/profiles/ProfileEditorDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/controls/ComboBox.h"
#include "gui/controls/QtText.h"

namespace tk6200::gui {
namespace {

// The left column's lists, in row order below the name.
constexpr ProfileField kLeftColumn[] = {
    ProfileField::kRecordingMode, ProfileField::kPreTriggerTime, ProfileField::kPostTriggerTime,
    ProfileField::kTimeExpansion, ProfileField::kReplayMode,     ProfileField::kSamplingFrequency,
    ProfileField::kSaveMode,      ProfileField::kTriggerSource,  ProfileField::kHpFilter,
    ProfileField::kLedIntensity};

// Used as an index into lists_ and labels_, so the enum values must run from 0 to below
// kProfileFieldCount.
size_t IndexOf(ProfileField field) {
  return static_cast<size_t>(field);
}

// The length is passed along because a string_view need not end in a zero byte.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ProfileEditorDialog::ProfileEditorDialog(UserInteraction& ui, ProfileRec& record, QWidget* parent)
    : controls::LaidOutDialog(parent), ui_(ui), record_(record), logic_(record) {
  setWindowTitle(QString::fromUtf8(ui::kProfileEditorCaption));
  BuildLayout();
  // Set before the connection below, so showing the name does not send it back to the logic as an
  // edit.
  name_->setText(controls::ToQString(logic_.Name()));
  ShowLists(true);
  connect(name_, &QLineEdit::textChanged, this,
          [this](const QString& text) { logic_.SetName(text.toStdString()); });
  // Every field listed by ProfileFields() must have been placed in one of the two columns by
  // BuildLayout(); otherwise its list pointer is still null here.
  for (const FieldInfo& info : ProfileFields()) {
    const ProfileField field = info.field;
    // The activated signal comes only from a choice by the person, not from setCurrentIndex(), so
    // refreshing the lists does not lead back into OnChosen().
    connect(List(field), &QComboBox::activated, this, [this, field] { OnChosen(field); });
  }
  connect(save_, &QPushButton::clicked, this, [this] { OnSave(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  SetDefaultSize(295, 217);
  name_->setFocus(Qt::OtherFocusReason);
}

ProfileEditorDialog::~ProfileEditorDialog() = default;

controls::ComboBox* ProfileEditorDialog::List(ProfileField field) const {
  return lists_[IndexOf(field)];
}

QLabel* ProfileEditorDialog::Label(ProfileField field) const {
  return labels_[IndexOf(field)];
}

void ProfileEditorDialog::BuildLayout() {
  // Creates the list and its label and files both under the field. The caller then places them
  // through List() and Label(), so this must run first.
  auto makeList = [this](ProfileField field, QWidget* parent) {
    auto* list = new controls::ComboBox(parent);
    list->setEditable(false);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* label = new QLabel(Text(ui::ProfileEditorLogic::LabelOf(field)), parent);
    label->setBuddy(list);
    list->setAccessibleName(label->text().trimmed());
    lists_[IndexOf(field)] = list;
    labels_[IndexOf(field)] = label;
  };

  auto* left = new QGridLayout;
  auto* nameLabel = new QLabel(Text(kNameLabel), this);
  name_ = new QLineEdit(this);
  // The recorder's names have at most 8 characters: longer text cannot be typed.
  name_->setMaxLength(ui::kProfileNameCharacters);
  name_->setToolTip(QString::fromUtf8(ui::kProfileNameToolTip));
  name_->setAccessibleName(nameLabel->text());
  nameLabel->setBuddy(name_);
  left->addWidget(nameLabel, 0, 0);
  left->addWidget(name_, 0, 1);
  // Row 0 holds the name.
  int row = 1;
  for (ProfileField field : kLeftColumn) {
    makeList(field, this);
    left->addWidget(Label(field), row, 0);
    left->addWidget(List(field), row, 1);
    ++row;
  }
  left->setColumnStretch(1, 1);

  autoRecording_ = new QGroupBox(QString::fromUtf8(ui::kAutoRecordingGroupCaption), this);
  auto* group = new QGridLayout(autoRecording_);
  row = 0;
  for (ProfileField field : ui::kAutoRecordingFields) {
    // The group box is the parent here, so the lists belong to it and are laid out inside its
    // frame.
    makeList(field, autoRecording_);
    group->addWidget(Label(field), row, 0);
    group->addWidget(List(field), row, 1);
    ++row;
  }

  save_ = new QPushButton(QStringLiteral("Save"), this);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  save_->setDefault(true);
  for (QPushButton* button : {save_, cancel_}) button->setAccessibleName(button->text());
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(save_);
  buttons->addWidget(cancel_);

  auto* right = new QVBoxLayout;
  right->addWidget(autoRecording_);
  right->addStretch(1);
  right->addLayout(buttons);

  auto* leftColumn = new QVBoxLayout;
  leftColumn->addLayout(left);
  leftColumn->addStretch(1);

  // The only layout set on the dialog itself; the others come under it through addLayout(). The
  // right column takes the spare width.
  auto* columns = new QHBoxLayout(this);
  columns->addLayout(leftColumn);
  columns->addSpacing(3 * fontMetrics().averageCharWidth());
  columns->addLayout(right, 1);
}

void ProfileEditorDialog::ShowLists(bool refill) {
  for (const FieldInfo& info : ProfileFields()) {
    controls::ComboBox* list = List(info.field);
    // Refilling changes the current index, and no listener should take that for a change of the
    // profile.
    QSignalBlocker blocker(list);
    // Without refill, a list is rebuilt only when its number of entries differs: 5 shown against 3
    // in the logic is noticed, but 5 against 5 other entries is not. A change that keeps the count
    // therefore needs refill set to true.
    if (refill || list->count() != static_cast<int>(logic_.Entries(info.field).size())) {
      list->ResetContent();
      for (const ListEntry& entry : logic_.Entries(info.field))
        list->AddEntry(controls::ToQString(entry.text), entry.itemData);
    }
    auto selected = logic_.Selection(info.field);
    // The selection is a position in Entries(), not a coded value, so the list must keep that
    // order. Without a selection, -1 shows the list blank.
    list->setCurrentIndex(selected ? static_cast<int>(*selected) : -1);
    list->setEnabled(logic_.Enabled(info.field));
  }
}

void ProfileEditorDialog::OnChosen(ProfileField field) {
  const int index = List(field)->currentIndex();
  std::optional<size_t> chosen;
  // A blank list has index -1 and passes on an empty choice; converted to size_t, -1 would become
  // a huge position.
  if (index >= 0) chosen = static_cast<size_t>(index);
  // Choose() returns whether the lists must be refilled. Selections and enabled states are
  // refreshed either way, since one field can affect others.
  ShowLists(logic_.Choose(field, chosen));
}

void ProfileEditorDialog::showEvent(QShowEvent* event) {
  controls::LaidOutDialog::showEvent(event);
  // Told once, when the editor opens; the lists stay empty until the person chooses.
  if (std::string text = logic_.TakeOpeningMessage(); !text.empty())
    QMetaObject::invokeMethod(
        this, [this, text] { ui_.MessageBox(text); }, Qt::QueuedConnection);
}

void ProfileEditorDialog::OnSave() {
  ui::ProfileEditorLogic::SaveOutcome outcome = logic_.Save(ui_);
  // No record means the save did not go through. If the logic names a field, its list gets the
  // focus; the dialog stays open and the caller's record is untouched.
  if (!outcome.record) {
    if (outcome.focus) List(*outcome.focus)->setFocus();
    return;
  }
  // The one place that writes the caller's record, before accept() lets the caller go on and read
  // it.
  record_ = *outcome.record;
  accept();
}

}  // namespace tk6200::gui
