/*
 * Offers the copy-and-rename choices in a dialog laid out from a fixed table of controls. The
 * table's ids tie the parts together: the constructor binds click handlers to them, and the other
 * methods fetch the edits and the check box through them. OnInitDialog() picks the starting
 * folder, OnBrowse() replaces and remembers it, and OnOk() turns the controls' contents into a
 * request. The remembered folder is kept outside the dialog, behind LastDestinationFolder() and
 * SetLastDestinationFolder().
 */
#include "gui/datafiles/FileCopyAndRename.h"

#include <QDir>
#include <QStandardPaths>

#include "datafiles/CopyAndRename.h"
#include "gui/controls/CtButtonCls.h"
#include "gui/controls/CtEditCls.h"
#include "gui/controls/QtText.h"

namespace tk6200::gui {

std::string DocumentsFolderForCopies() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QDir().mkpath(folder)) return std::string();
  return frmk::PathToStdString(QDir::toNativeSeparators(folder));
}

const frmk::DialogTemplate& FileCopyAndRename::Template() {
  using frmk::ControlKind;
  using frmk::kNoId;
  // Built once on the first call and kept until the program ends, so the returned reference stays
  // valid for later dialogs. The labels take kNoId since no code here looks them up.
  static const frmk::DialogTemplate table{
      "Copy And Rename",
      316,
      183,
      frmk::DialogFrame::Modal,
      {
          {kNoId, ControlKind::Label, "Copy to directory", 9, 24, 200, 8},
          {kIdCopyDestination, ControlKind::Edit, nullptr, 7, 34, 262, 14, frmk::kReadOnly},
          {kIdCopyBrowse, ControlKind::PushButton, "Browse", 276, 33, 33, 14},
          {kIdCopyWithDate, ControlKind::CheckBox, "Add date and time before the orignal name.", 10,
           57, 190, 10},
          {kNoId, ControlKind::Label, "Add this as a prefix to all file names", 9, 74, 200, 8},
          {kIdCopyPrefix, ControlKind::Edit, nullptr, 7, 83, 261, 14},
          {kNoId, ControlKind::Label, "Add this as a suffix to all file names", 9, 107, 200, 8},
          {kIdCopySuffix, ControlKind::Edit, nullptr, 8, 117, 261, 14},
          {kIdCopyOk, ControlKind::DefPushButton, "OK", 205, 162, 50, 14},
          {kIdCopyCancel, ControlKind::PushButton, "Cancel", 259, 162, 50, 14},
      }};
  return table;
}

FileCopyAndRename::FileCopyAndRename(std::vector<std::string> sources, std::string sourceFolder,
                                     UserInteraction& ui, QWidget* parent)
    : frmk::TemplateDialog(Template(), parent),
      sources_(std::move(sources)),
      sourceFolder_(std::move(sourceFolder)),
      ui_(ui) {
  OnClicked(kIdCopyBrowse, [this] { OnBrowse(); });
  OnClicked(kIdCopyOk, [this] { OnOk(); });
  OnClicked(kIdCopyCancel, [this] { reject(); });
}

FileCopyAndRename::~FileCopyAndRename() = default;

bool FileCopyAndRename::OnInitDialog() {
  // The source folder is tried only when no folder is remembered. A remembered "C:\" has 3
  // characters, so the size test below replaces it with the documents folder, not with the source
  // folder.
  std::string destination = LastDestinationFolder();
  if (destination.empty()) destination = sourceFolder_;
  // An empty text or a bare root is no place to copy recordings to.
  if (destination.size() <= 3) destination = DocumentsFolderForCopies();
  ControlAs<frmk::CtEditCls>(kIdCopyDestination)->SetText(destination);
  return true;
}

void FileCopyAndRename::OnBrowse() {
  auto* destination = ControlAs<frmk::CtEditCls>(kIdCopyDestination);
  // Stored before the chooser opens, so that it can start from the folder now shown; the stored
  // value stays even when the choice is cancelled.
  SetLastDestinationFolder(destination->GetText());
  auto chosen = ui_.ChooseFolder(kCopyFolderTitle, LastDestinationFolder());
  if (!chosen || chosen->empty()) return;
  std::string folder = BrowsedPathToFolder(*chosen);
  destination->SetText(folder);
  SetLastDestinationFolder(folder);
}

void FileCopyAndRename::OnOk() {
  CopyRequest request;
  request.sources = sources_;
  request.sourceFolder = sourceFolder_;
  request.destination = ControlAs<frmk::CtEditCls>(kIdCopyDestination)->GetText();
  request.prefix = ControlAs<frmk::CtEditCls>(kIdCopyPrefix)->GetText();
  request.suffix = ControlAs<frmk::CtEditCls>(kIdCopySuffix)->GetText();
  request.withDate = ControlAs<frmk::CtButtonCls>(kIdCopyWithDate)->IsChecked();
  // When the copy did not run, accept() is skipped and the dialog stays up with its entries.
  if (CopyAndRenameFiles(request, ui_).ran) accept();
}

}  // namespace tk6200::gui
