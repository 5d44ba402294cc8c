/*
 * Takes an offload from its dialog fields to the closing message. The fields are filled in and
 * checked on the user-interface side, RunOffload then works without any UserInteraction and
 * returns everything in an OffloadRun, and ReportOffload turns that into a box. The archive is
 * remembered in two ways: for the next dialog once the fields pass, and in the registry once the
 * run shows files in it.
 */
#include "ui/OffloadJob.h"

#include <cstdio>
#include <memory>

#include "card/offload/ArchiveRegistry.h"
#include "card/offload/OffloadSource.h"
#include "datafiles/NameTemplate.h"

namespace tk6200::ui {
namespace {

// The archive chosen last in this process.
std::string& LastArchive() {
  // Empty until a check has passed, so the first dialog starts without an archive. There is no
  // lock: keep its users on one thread and out of RunOffload.
  static std::string folder;
  return folder;
}

}  // namespace

OffloadFields InitialOffloadFields(const std::string& card) {
  OffloadFields fields;
  fields.card = card;
  fields.archive = LastArchive();
  fields.nameTemplate = kDefaultOffloadName;
  return fields;
}

std::optional<std::string> BrowseOffloadArchive(const std::string& fieldText, UserInteraction& ui) {
  auto chosen = ui.ChooseFolder(kOffloadFolderTitle, fieldText);
  if (!chosen || chosen->empty()) return std::nullopt;
  return chosen;
}

bool CheckOffloadFields(const OffloadFields& fields, UserInteraction& ui) {
  if (fields.archive.empty()) {
    ui.MessageBox("Please select the archive folder!");
    return false;
  }
  // Tested before the archive is stored, so a rejected template leaves the remembered folder
  // unchanged.
  if (std::string problem = NameTemplate{fields.nameTemplate}.Check(); !problem.empty()) {
    ui.MessageBox("Name template '" + fields.nameTemplate + "': " + problem);
    return false;
  }
  LastArchive() = fields.archive;
  return true;
}

OffloadRun RunOffload(const OffloadFields& fields, const OffloadProgress& progress) {
  OffloadRun run;
  std::unique_ptr<OffloadSource> source =
      OpenOffloadSource(fields.card, fields.recover, &run.error);
  // The default opened = false goes back here, with run.error as the place for the reason;
  // ReportOffload tests that flag before it looks at the summary.
  if (!source) return run;
  run.opened = true;
  OffloadOptions options;
  options.archive = fields.archive;
  options.site = fields.site;
  options.nameTemplate = fields.nameTemplate;
  run.summary = OffloadCard(*source, options, progress);
  return run;
}

bool ReportOffload(const OffloadRun& run, const std::string& archive, UserInteraction& ui) {
  if (!run.opened) {
    ui.MessageBox(run.error, MsgButtons::kOk, MsgIcon::kError);
    return false;
  }
  const OffloadSummary& summary = run.summary;
  if (!summary.error.empty()) {
    ui.MessageBox(summary.error, MsgButtons::kOk, MsgIcon::kError);
    return false;
  }
  // Files already there count as well: a repeat run that copies 0 and finds 40 still registers the
  // archive, while one in which every file failed does not.
  if (summary.copied + summary.alreadyArchived > 0) RememberArchive(archive);
  // Only failures, damage and problems call for the warning icon; a stopped run without them keeps
  // the information icon, and its text mentions the stop.
  const bool clean = summary.failed == 0 && summary.damaged == 0 && summary.problems.empty();
  ui.MessageBox(OffloadSummaryText(summary, archive), MsgButtons::kOk,
                clean ? MsgIcon::kInformation : MsgIcon::kWarning);
  return true;
}

std::string OffloadSummaryText(const OffloadSummary& summary, const std::string& archive) {
  char megabytes[32];
  // Decimal megabytes: 12,345,678 bytes read "12.3 MB".
  std::snprintf(megabytes, sizeof megabytes, "%.1f MB",
                static_cast<double>(summary.bytesCopied) / 1e6);
  std::string text = "Offloaded " + std::to_string(summary.copied) + " files (" + megabytes +
                     ") to " + archive + "\n" + std::to_string(summary.alreadyArchived) +
                     " already in the archive, " + std::to_string(summary.damaged) + " damaged, " +
                     std::to_string(summary.recovered) + " recovered, " +
                     std::to_string(summary.failed) + " failed";
  if (summary.stopped) text += "\nStopped before the last file.";
  for (const OffloadItem& item : summary.items) {
    // Damage is listed only for files that were copied; a damaged file that failed gets just its
    // "Failed" line.
    if (!item.file.damage.empty() && item.result == OffloadResult::kCopied)
      text += "\nDamaged: " + item.file.path + " (" + item.file.damage + ")";
    if (item.result == OffloadResult::kFailed) text += "\nFailed: " + item.message;
  }
  for (const std::string& problem : summary.problems) text += "\n" + problem;
  return text;
}

}  // namespace tk6200::ui
