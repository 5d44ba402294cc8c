/*
 * Shows the details of one recording in read-only fields and saves them as text on request. The
 * layout comes from a static template whose control ids link each field to its value. On opening,
 * the file is loaded and its texts are put into the controls; saving reads them back from there,
 * so the text file matches what is on the screen. Load and save messages go through the user
 * interaction object.
 */
#include "gui/datafiles/TK6200FileInfoDlg.h"

#include "gui/controls/CtEditCls.h"

namespace tk6200::gui {

const frmk::DialogTemplate& TK6200FileInfoDlg::Template() {
  using frmk::ControlKind;
  using frmk::kNoId;
  using frmk::kReadOnly;
  // Built on the first call and kept for the whole run, so the returned reference stays valid. The
  // numbers are left, top, width and height: Close ends at 153 + 50 = 203, level with the path
  // field at 7 + 196, which leaves a margin of 7 in the width of 210. Captions use kNoId because
  // no code looks them up.
  static const frmk::DialogTemplate table{
      "Data file information",
      210,
      169,
      frmk::DialogFrame::Modal,
      {
          {kIdInfoPath, ControlKind::Edit, nullptr, 7, 6, 196, 12, kReadOnly | frmk::kCentered},
          {kNoId, ControlKind::Label, "TK6200 File name", 18, 24, 91, 8},
          {kIdInfoRecorderName, ControlKind::Edit, nullptr, 18, 34, 91, 12, kReadOnly},
          {kNoId, ControlKind::Label, "TK6200 Date && time", 118, 24, 72, 8},
          {kIdInfoDate, ControlKind::Edit, nullptr, 116, 34, 74, 12, kReadOnly},
          {kNoId, ControlKind::Label, "GPS Latitude", 18, 51, 91, 8},
          {kIdInfoLatitude, ControlKind::Edit, nullptr, 18, 62, 91, 12, kReadOnly},
          {kNoId, ControlKind::Label, "GPS Time", 117, 51, 72, 8},
          {kIdInfoGpsTime, ControlKind::Edit, nullptr, 115, 62, 74, 12, kReadOnly},
          {kNoId, ControlKind::Label, "GPS Longitude", 18, 79, 91, 8},
          {kIdInfoLongitude, ControlKind::Edit, nullptr, 18, 89, 91, 12, kReadOnly},
          {kNoId, ControlKind::Label, "Firmware version", 18, 107, 91, 8},
          {kIdInfoFirmware, ControlKind::Edit, nullptr, 18, 117, 160, 12, kReadOnly},
          {kIdInfoSave, ControlKind::PushButton, "Save", 91, 148, 50, 14},
          {kIdInfoClose, ControlKind::PushButton, "Close", 153, 148, 50, 14},
      },
      kIdInfoClose};
  return table;
}

TK6200FileInfoDlg::TK6200FileInfoDlg(std::string path, UserInteraction& ui, QWidget* parent)
    : frmk::TemplateDialog(Template(), parent), path_(std::move(path)), ui_(ui) {
  // "Save" only saves; Escape and the close box close the dialog like "Close".
  OnClicked(kIdInfoSave, [this] { OnSave(); });
  OnClicked(kIdInfoClose, [this] { accept(); });
}

TK6200FileInfoDlg::~TK6200FileInfoDlg() = default;

bool TK6200FileInfoDlg::OnInitDialog() {
  // The file is read here and not in the constructor, so a failure is known only when the dialog
  // starts. It is then reported, and false is returned before any field is filled.
  FileInfoLoad load = LoadFileInfo(path_);
  if (!load.ok) {
    ui_.MessageBox(load.message);
    return false;
  }
  const FileInfoTexts& texts = load.texts;
  ControlAs<frmk::CtEditCls>(kIdInfoPath)->SetText(texts.path);
  ControlAs<frmk::CtEditCls>(kIdInfoRecorderName)->SetText(texts.recorderFileName);
  ControlAs<frmk::CtEditCls>(kIdInfoDate)->SetText(texts.recordingDate);
  ControlAs<frmk::CtEditCls>(kIdInfoGpsTime)->SetText(texts.gpsTime);
  ControlAs<frmk::CtEditCls>(kIdInfoLatitude)->SetText(texts.gpsLatitude);
  ControlAs<frmk::CtEditCls>(kIdInfoLongitude)->SetText(texts.gpsLongitude);
  ControlAs<frmk::CtEditCls>(kIdInfoFirmware)->SetText(texts.firmware);
  return true;
}

// The id must belong to an edit control of the template, since the control is used as a CtEditCls.
std::string TK6200FileInfoDlg::FieldText(int id) const {
  return ControlAs<frmk::CtEditCls>(id)->GetText();
}

FileInfoTexts TK6200FileInfoDlg::ShownTexts() const {
  // Filled by position, so the order must match the members of FileInfoTexts: GPS time comes
  // before latitude and longitude, unlike in the template. As all values are texts, a swapped pair
  // would still compile.
  return FileInfoTexts{FieldText(kIdInfoPath),     FieldText(kIdInfoRecorderName),
                       FieldText(kIdInfoDate),     FieldText(kIdInfoGpsTime),
                       FieldText(kIdInfoLatitude), FieldText(kIdInfoLongitude),
                       FieldText(kIdInfoFirmware)};
}

void TK6200FileInfoDlg::OnSave() {
  // Taken from the controls, so the recording is not read a second time.
  FileInfoTexts texts = ShownTexts();
  FileDialogRequest request;
  request.save = true;
  request.defaultExtension = kInfoTextDefaultExtension;
  request.initialName = SuggestInfoTextName(path_);
  request.filters = ParseFilter(kInfoTextFilter);
  // Has the file dialog ask before an existing file is replaced.
  request.options = kHideReadOnly | kOverwritePrompt;
  auto chosen = ui_.ChooseFile(request);
  // No chosen file means the person cancelled: nothing is written and no message appears.
  if (!chosen) return;
  std::string message = SaveFileInfoText(chosen->path, texts);
  // An empty message means there is nothing to report; the dialog stays open in either case.
  if (!message.empty()) ui_.MessageBox(message);
}

}  // namespace tk6200::gui
