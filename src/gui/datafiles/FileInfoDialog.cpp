#include "gui/datafiles/FileInfoDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/controls/DialogUnits.h"
#include "gui/controls/QtText.h"
#ifdef TK6200_HAVE_SPECTROGRAM
#include "gui/spectrogram/SpectrogramView.h"
#endif

namespace tk6200::gui {
namespace {

// The dialog's size in dialog units, and the room the recording's picture adds below.
constexpr int kWidthUnits = 210;
constexpr int kHeightUnits = 169;
[[maybe_unused]] constexpr int kPictureHeightUnits = 120;

}  // namespace

FileInfoDialog::FileInfoDialog(std::string path, UserInteraction& ui, QWidget* parent)
    : controls::LaidOutDialog(parent), logic_(path, ui) {
  setWindowTitle(QStringLiteral("Data file information"));
  BuildLayout();
  // The file is read when the dialog is made, and a refusal said then; exec() of a refused
  // file returns at once without showing the dialog.
  loaded_ = logic_.Load();
  if (loaded_)
    for (ui::InfoField field : ui::kInfoFields)
      Field(field)->setText(controls::ToQString(logic_.Text(field)));
  // "Save" only saves; Escape and the close box close the dialog like "Close".
  connect(save_, &QPushButton::clicked, this, [this] { logic_.Save(ShownTexts()); });
  connect(close_, &QPushButton::clicked, this, [this] { accept(); });
#ifdef TK6200_HAVE_SPECTROGRAM
  SetDefaultSize(kWidthUnits, kHeightUnits + kPictureHeightUnits);
  if (loaded_) view_->SetRecording(path);
#else
  SetDefaultSize(kWidthUnits, kHeightUnits);
#endif
  close_->setFocus(Qt::OtherFocusReason);
}

FileInfoDialog::~FileInfoDialog() = default;

void FileInfoDialog::BuildLayout() {
  auto field = [this](ui::InfoField which) {
    auto* edit = new QLineEdit(this);
    edit->setReadOnly(true);
    fields_[static_cast<size_t>(which)] = edit;
    return edit;
  };
  // A label names its field for a screen reader too ("&&" is a shown ampersand).
  auto labelled = [this, &field](const char* text, ui::InfoField which) {
    auto* label = new QLabel(QString::fromUtf8(text), this);
    QLineEdit* edit = field(which);
    label->setBuddy(edit);
    edit->setAccessibleName(
        QString::fromUtf8(text).replace(QStringLiteral("&&"), QStringLiteral("&")));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(label);
    column->addWidget(edit);
    return column;
  };

  QLineEdit* path = field(ui::InfoField::kPath);
  path->setAlignment(Qt::AlignCenter);
  path->setAccessibleName(QStringLiteral("File name"));

  auto* grid = new QGridLayout;
  // The labelled fields sit indented under the file's path, as they always did.
  const int indent = controls::DialogUnits(font()).ToPixels(11, 0).width();
  grid->setContentsMargins(indent, 0, indent, 0);
  grid->addLayout(labelled("TK6200 File name", ui::InfoField::kRecorderFileName), 0, 0);
  grid->addLayout(labelled("TK6200 Date && time", ui::InfoField::kRecordingDate), 0, 1);
  grid->addLayout(labelled("GPS Latitude", ui::InfoField::kGpsLatitude), 1, 0);
  grid->addLayout(labelled("GPS Time", ui::InfoField::kGpsTime), 1, 1);
  grid->addLayout(labelled("GPS Longitude", ui::InfoField::kGpsLongitude), 2, 0);
  grid->addLayout(labelled("Firmware version", ui::InfoField::kFirmware), 3, 0, 1, 2);
  grid->setColumnStretch(0, 91);
  grid->setColumnStretch(1, 74);

  save_ = new QPushButton(QStringLiteral("Save"), this);
  close_ = new QPushButton(QStringLiteral("Close"), this);
  close_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* button : {save_, close_}) {
    button->setAccessibleName(button->text());
    buttons->addWidget(button);
  }

  auto* top = new QVBoxLayout(this);
  top->addWidget(path);
  top->addLayout(grid);
#ifdef TK6200_HAVE_SPECTROGRAM
  // The recording's picture under the fields and buttons takes what the dialog grows by;
  // the buttons above it only follow the right edge.
  top->addLayout(buttons);
  view_ = new SpectrogramView(this);
  view_->setObjectName(QStringLiteral("spectrogram"));
  view_->setAccessibleName(QStringLiteral("Spectrogram"));
  top->addWidget(view_, 1);
#else
  top->addStretch(1);
  top->addLayout(buttons);
#endif
}

FileInfoTexts FileInfoDialog::ShownTexts() const {
  FileInfoTexts texts;
  for (ui::InfoField field : ui::kInfoFields)
    ui::InfoFieldText(texts, field) = controls::ToStdString(Field(field)->text());
  return texts;
}

int FileInfoDialog::exec() {
  if (!loaded_) {
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
  }
  return controls::LaidOutDialog::exec();
}

}  // namespace tk6200::gui
