#include "gui/datafiles/CopyAndRenameDialog.h"

#include <QDir>
#include <QStandardPaths>
#include <atomic>

#include "datafiles/CopyAndRename.h"
#include "gui/common/BackgroundTask.h"
#include "gui/common/GuiThreadInteraction.h"
#include "ui/CopyAndRenameJob.h"
#include "gui/controls/Button.h"
#include "gui/controls/LineEdit.h"
#include "gui/controls/QtText.h"

namespace tk6200::gui {

std::string DocumentsFolderForCopies() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QDir().mkpath(folder)) return std::string();
  return controls::PathToStdString(QDir::toNativeSeparators(folder));
}

const controls::DialogTemplate& CopyAndRenameDialog::Template() {
  using controls::ControlKind;
  using controls::kNoId;
  static const controls::DialogTemplate table{
      "Copy And Rename",
      316,
      183,
      controls::DialogFrame::kSizing,
      {
          {kNoId, ControlKind::kLabel, "Copy to directory", 9, 24, 200, 8},
          {kIdCopyDestination, ControlKind::kEdit, nullptr, 7, 34, 262, 14,
           controls::kReadOnly | controls::kGrowRight},
          {kIdCopyBrowse, ControlKind::kPushButton, "Browse", 276, 33, 33, 14,
           controls::kMoveRight},
          {kIdCopyWithDate, ControlKind::kCheckBox, "Add date and time before the orignal name.",
           10, 57, 190, 10},
          {kNoId, ControlKind::kLabel, "Add this as a prefix to all file names", 9, 74, 200, 8},
          {kIdCopyPrefix, ControlKind::kEdit, nullptr, 7, 83, 261, 14, controls::kGrowRight},
          {kNoId, ControlKind::kLabel, "Add this as a suffix to all file names", 9, 107, 200, 8},
          {kIdCopySuffix, ControlKind::kEdit, nullptr, 8, 117, 261, 14, controls::kGrowRight},
          {kIdCopyOk, ControlKind::kDefPushButton, "OK", 205, 162, 50, 14, controls::kCorner},
          {kIdCopyCancel, ControlKind::kPushButton, "Cancel", 259, 162, 50, 14, controls::kCorner},
      }};
  return table;
}

CopyAndRenameDialog::CopyAndRenameDialog(std::vector<std::string> sources, std::string sourceFolder,
                                         UserInteraction& ui, QWidget* parent)
    : controls::TemplateDialog(Template(), parent),
      sources_(std::move(sources)),
      sourceFolder_(std::move(sourceFolder)),
      ui_(ui) {
  OnClicked(kIdCopyBrowse, [this] { OnBrowse(); });
  OnClicked(kIdCopyOk, [this] { OnOk(); });
  OnClicked(kIdCopyCancel, [this] { reject(); });
}

CopyAndRenameDialog::~CopyAndRenameDialog() = default;

bool CopyAndRenameDialog::OnInitDialog() {
  std::string destination = LastDestinationFolder();
  if (destination.empty()) destination = sourceFolder_;
  // An empty text or a bare root is no place to copy recordings to.
  if (destination.size() <= 3) destination = DocumentsFolderForCopies();
  ControlAs<controls::LineEdit>(kIdCopyDestination)->SetText(destination);
  return true;
}

void CopyAndRenameDialog::OnBrowse() {
  auto* destination = ControlAs<controls::LineEdit>(kIdCopyDestination);
  if (auto folder = ui::BrowseCopyDestination(destination->GetText(), ui_))
    destination->SetText(*folder);
}

void CopyAndRenameDialog::OnOk() {
  CopyRequest request;
  request.sources = sources_;
  request.sourceFolder = sourceFolder_;
  request.destination = ControlAs<controls::LineEdit>(kIdCopyDestination)->GetText();
  request.prefix = ControlAs<controls::LineEdit>(kIdCopyPrefix)->GetText();
  request.suffix = ControlAs<controls::LineEdit>(kIdCopySuffix)->GetText();
  request.withDate = ControlAs<controls::Button>(kIdCopyWithDate)->IsChecked();

  // Hundreds of recordings take a while: they are copied off the user-interface thread.
  // Between two files is a safe place to stop: each copy is whole or not there.
  GuiThreadInteraction workUi(ui_, this);
  std::atomic<size_t> handled{0};
  CopyOutcome outcome;
  RunWithProgressDialog(
      this, QStringLiteral("Copying %1 files").arg(request.sources.size()),
      [&] {
        outcome = ui::CopyAndRenameFiles(request, workUi, [&](size_t count, size_t) {
          handled = count;
          return !workUi.StopRequested();
        });
      },
      [&]() -> std::optional<WorkAmount> {
        return WorkAmount{handled.load(), request.sources.size()};
      },
      &workUi);
  if (outcome.ran) accept();
}

}  // namespace tk6200::gui
