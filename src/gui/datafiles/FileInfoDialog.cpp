#include "gui/datafiles/FileInfoDialog.h"

#include "gui/controls/LineEdit.h"
#ifdef TK6200_HAVE_SPECTROGRAM
#include "gui/spectrogram/SpectrogramView.h"
#endif

namespace tk6200::gui {

const controls::DialogTemplate& FileInfoDialog::Template() {
  using controls::ControlKind;
  using controls::kNoId;
  using controls::kReadOnly;
  static const controls::DialogTemplate table{
      "Data file information",
      210,
      169,
      controls::DialogFrame::kSizing,
      {
          {kIdInfoPath, ControlKind::kEdit, nullptr, 7, 6, 196, 12,
           kReadOnly | controls::kCentered | controls::kGrowRight},
          {kNoId, ControlKind::kLabel, "TK6200 File name", 18, 24, 91, 8},
          {kIdInfoRecorderName, ControlKind::kEdit, nullptr, 18, 34, 91, 12, kReadOnly},
          {kNoId, ControlKind::kLabel, "TK6200 Date && time", 118, 24, 72, 8},
          {kIdInfoDate, ControlKind::kEdit, nullptr, 116, 34, 74, 12, kReadOnly},
          {kNoId, ControlKind::kLabel, "GPS Latitude", 18, 51, 91, 8},
          {kIdInfoLatitude, ControlKind::kEdit, nullptr, 18, 62, 91, 12, kReadOnly},
          {kNoId, ControlKind::kLabel, "GPS Time", 117, 51, 72, 8},
          {kIdInfoGpsTime, ControlKind::kEdit, nullptr, 115, 62, 74, 12, kReadOnly},
          {kNoId, ControlKind::kLabel, "GPS Longitude", 18, 79, 91, 8},
          {kIdInfoLongitude, ControlKind::kEdit, nullptr, 18, 89, 91, 12, kReadOnly},
          {kNoId, ControlKind::kLabel, "Firmware version", 18, 107, 91, 8},
          {kIdInfoFirmware, ControlKind::kEdit, nullptr, 18, 117, 160, 12,
           kReadOnly | controls::kGrowRight},
          {kIdInfoSave, ControlKind::kPushButton, "Save", 91, 148, 50, 14, controls::kCorner},
          {kIdInfoClose, ControlKind::kPushButton, "Close", 153, 148, 50, 14, controls::kCorner},
      },
      kIdInfoClose};
  return table;
}

FileInfoDialog::FileInfoDialog(std::string path, UserInteraction& ui, QWidget* parent)
    : controls::TemplateDialog(Template(), parent), path_(std::move(path)), ui_(ui) {
  // "Save" only saves; Escape and the close box close the dialog like "Close".
  OnClicked(kIdInfoSave, [this] { OnSave(); });
  OnClicked(kIdInfoClose, [this] { accept(); });
}

FileInfoDialog::~FileInfoDialog() = default;

bool FileInfoDialog::OnInitDialog() {
  FileInfoLoad load = LoadFileInfo(path_);
  if (!load.ok) {
    ui_.MessageBox(load.message);
    return false;
  }
  const FileInfoTexts& texts = load.texts;
  ControlAs<controls::LineEdit>(kIdInfoPath)->SetText(texts.path);
  ControlAs<controls::LineEdit>(kIdInfoRecorderName)->SetText(texts.recorderFileName);
  ControlAs<controls::LineEdit>(kIdInfoDate)->SetText(texts.recordingDate);
  ControlAs<controls::LineEdit>(kIdInfoGpsTime)->SetText(texts.gpsTime);
  ControlAs<controls::LineEdit>(kIdInfoLatitude)->SetText(texts.gpsLatitude);
  ControlAs<controls::LineEdit>(kIdInfoLongitude)->SetText(texts.gpsLongitude);
  ControlAs<controls::LineEdit>(kIdInfoFirmware)->SetText(texts.firmware);
#ifdef TK6200_HAVE_SPECTROGRAM
  // The recording's spectrogram under the fields and buttons: the dialog grows by it.
  constexpr int kSpectrogramHeight = 120;
  const QSize grown = Units().ToPixels(Template().width, Template().height + kSpectrogramHeight);
  auto* view = new SpectrogramView(this);
  view->setObjectName(QStringLiteral("spectrogram"));
  view->setGeometry(
      Units().ToPixels(4, Template().height, Template().width - 8, kSpectrogramHeight - 4));
  // The spectrogram takes the room of a larger window; the buttons above it only follow
  // the right edge.
  setMinimumSize(grown);
  resize(grown);
  SetLayoutBase(grown);
  Anchor(view, controls::kFill);
  Anchor(Control(kIdInfoSave), controls::kMoveRight);
  Anchor(Control(kIdInfoClose), controls::kMoveRight);
  view->SetRecording(path_);
  view->show();
#endif
  return true;
}

std::string FileInfoDialog::FieldText(int id) const {
  return ControlAs<controls::LineEdit>(id)->GetText();
}

FileInfoTexts FileInfoDialog::ShownTexts() const {
  return FileInfoTexts{FieldText(kIdInfoPath),     FieldText(kIdInfoRecorderName),
                       FieldText(kIdInfoDate),     FieldText(kIdInfoGpsTime),
                       FieldText(kIdInfoLatitude), FieldText(kIdInfoLongitude),
                       FieldText(kIdInfoFirmware)};
}

void FileInfoDialog::OnSave() {
  FileInfoTexts texts = ShownTexts();
  FileDialogRequest request;
  request.save = true;
  request.defaultExtension = kInfoTextDefaultExtension;
  request.initialName = SuggestInfoTextName(path_);
  request.filters = ParseFilter(kInfoTextFilter);
  request.options = kHideReadOnly | kOverwritePrompt;
  auto chosen = ui_.ChooseFile(request);
  if (!chosen) return;
  std::string message = SaveFileInfoText(chosen->path, texts);
  if (!message.empty())
    ui_.MessageBox(message);
  else
    ui_.ShowStatus("Information saved to " + chosen->path);
}

}  // namespace tk6200::gui
