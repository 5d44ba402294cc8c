#include "gui/datafiles/OffloadDialog.h"

#include <atomic>
#include <cstdio>
#include <memory>

#include "card/offload/ArchiveRegistry.h"
#include "card/offload/OffloadSource.h"
#include "datafiles/NameTemplate.h"
#include "gui/common/BackgroundTask.h"
#include "gui/common/GuiThreadInteraction.h"
#include "gui/controls/Button.h"
#include "gui/controls/LineEdit.h"

namespace tk6200::gui {
namespace {

// The archive chosen last in this process.
std::string& LastArchive() {
  static std::string folder;
  return folder;
}

}  // namespace

std::string OffloadSummaryText(const OffloadSummary& summary, const std::string& archive) {
  char megabytes[32];
  std::snprintf(megabytes, sizeof megabytes, "%.1f MB",
                static_cast<double>(summary.bytesCopied) / 1e6);
  std::string text = "Offloaded " + std::to_string(summary.copied) + " files (" + megabytes +
                     ") to " + archive + "\n" + std::to_string(summary.alreadyArchived) +
                     " already in the archive, " + std::to_string(summary.damaged) + " damaged, " +
                     std::to_string(summary.recovered) + " recovered, " +
                     std::to_string(summary.failed) + " failed";
  if (summary.stopped) text += "\nStopped before the last file.";
  for (const OffloadItem& item : summary.items) {
    if (!item.file.damage.empty() && item.result == OffloadResult::kCopied)
      text += "\nDamaged: " + item.file.path + " (" + item.file.damage + ")";
    if (item.result == OffloadResult::kFailed) text += "\nFailed: " + item.message;
  }
  for (const std::string& problem : summary.problems) text += "\n" + problem;
  return text;
}

const controls::DialogTemplate& OffloadDialog::Template() {
  using controls::ControlKind;
  using controls::kNoId;
  static const controls::DialogTemplate table{
      "Offload",
      316,
      176,
      controls::DialogFrame::kSizing,
      {
          {kNoId, ControlKind::kLabel, "Card (or folder)", 9, 8, 200, 8},
          {kIdOffloadCard, ControlKind::kEdit, nullptr, 7, 18, 302, 14, controls::kGrowRight},
          {kNoId, ControlKind::kLabel, "Archive folder", 9, 38, 200, 8},
          {kIdOffloadArchive, ControlKind::kEdit, nullptr, 7, 48, 262, 14, controls::kGrowRight},
          {kIdOffloadBrowse, ControlKind::kPushButton, "Browse", 276, 47, 33, 14,
           controls::kMoveRight},
          {kNoId, ControlKind::kLabel, "Site (empty: the card's label)", 9, 68, 200, 8},
          {kIdOffloadSite, ControlKind::kEdit, nullptr, 7, 78, 302, 14, controls::kGrowRight},
          {kNoId, ControlKind::kLabel, "Name template, e.g. {date:%Y%m%d_%H%M%S}_{name}", 9, 98,
           300, 8},
          {kIdOffloadName, ControlKind::kEdit, nullptr, 7, 108, 302, 14, controls::kGrowRight},
          {kIdOffloadRecover, ControlKind::kCheckBox, "Recover lost recordings", 9, 130, 190, 10},
          {kIdOffloadOk, ControlKind::kDefPushButton, "Offload", 205, 155, 50, 14,
           controls::kCorner},
          {kIdOffloadCancel, ControlKind::kPushButton, "Cancel", 259, 155, 50, 14,
           controls::kCorner},
      }};
  return table;
}

OffloadDialog::OffloadDialog(std::string card, UserInteraction& ui, QWidget* parent)
    : controls::TemplateDialog(Template(), parent), card_(std::move(card)), ui_(ui) {
  OnClicked(kIdOffloadBrowse, [this] { OnBrowse(); });
  OnClicked(kIdOffloadOk, [this] { OnOk(); });
  OnClicked(kIdOffloadCancel, [this] { reject(); });
}

OffloadDialog::~OffloadDialog() = default;

bool OffloadDialog::OnInitDialog() {
  ControlAs<controls::LineEdit>(kIdOffloadCard)->SetText(card_);
  ControlAs<controls::LineEdit>(kIdOffloadArchive)->SetText(LastArchive());
  ControlAs<controls::LineEdit>(kIdOffloadName)->SetText(kDefaultOffloadName);
  return true;
}

void OffloadDialog::OnBrowse() {
  auto* archive = ControlAs<controls::LineEdit>(kIdOffloadArchive);
  auto chosen = ui_.ChooseFolder(kOffloadFolderTitle, archive->GetText());
  if (!chosen || chosen->empty()) return;
  archive->SetText(*chosen);
}

void OffloadDialog::OnOk() {
  const std::string card = ControlAs<controls::LineEdit>(kIdOffloadCard)->GetText();
  OffloadOptions options;
  options.archive = ControlAs<controls::LineEdit>(kIdOffloadArchive)->GetText();
  options.site = ControlAs<controls::LineEdit>(kIdOffloadSite)->GetText();
  options.nameTemplate = ControlAs<controls::LineEdit>(kIdOffloadName)->GetText();
  const bool recover = ControlAs<controls::Button>(kIdOffloadRecover)->IsChecked();
  if (options.archive.empty()) {
    ui_.MessageBox("Please select the archive folder!");
    return;
  }
  if (std::string problem = NameTemplate{options.nameTemplate}.Check(); !problem.empty()) {
    ui_.MessageBox("Name template '" + options.nameTemplate + "': " + problem);
    return;
  }
  LastArchive() = options.archive;
  // A card of thousands of recordings takes minutes: the work runs off the user-interface
  // thread, shows how many bytes are done and stops between two files when asked.
  GuiThreadInteraction workUi(ui_, this);
  std::atomic<uint64_t> done{0}, total{0};
  std::string error;
  bool opened = false;
  RunWithProgressDialog(
      this, QStringLiteral("Offloading"),
      [&] {
        std::unique_ptr<OffloadSource> source = OpenOffloadSource(card, recover, &error);
        if (!source) return;
        opened = true;
        summary_ = OffloadCard(*source, options, [&](const OffloadProgressInfo& info) {
          done = info.bytesDone;
          total = info.bytesTotal;
          return !workUi.StopRequested();
        });
      },
      [&]() -> std::optional<WorkAmount> {
        return WorkAmount{done.load(), total.load()};
      },
      &workUi);
  if (!opened) {
    ui_.MessageBox(error, MsgButtons::kOk, MsgIcon::kError);
    return;
  }
  if (!summary_.error.empty()) {
    ui_.MessageBox(summary_.error, MsgButtons::kOk, MsgIcon::kError);
    return;
  }
  if (summary_.copied + summary_.alreadyArchived > 0) RememberArchive(options.archive);
  const bool clean = summary_.failed == 0 && summary_.damaged == 0 && summary_.problems.empty();
  ui_.MessageBox(OffloadSummaryText(summary_, options.archive), MsgButtons::kOk,
                 clean ? MsgIcon::kInformation : MsgIcon::kWarning);
  accept();
}

}  // namespace tk6200::gui
