/*
 * Runs the dialogs that pick recordings and their cleaned targets, and words the result of a
 * batch. One open dialog yields the sources; a save dialog serves a single source, a folder dialog
 * several. The last two functions turn a batch's outcome into pane lines and a closing message.
 * The functions keep no state between calls, and the cleaning itself happens elsewhere.
 */
#include "ui/CleanFileJob.h"

#include "datafiles/CleanFile.h"
#include "datafiles/CopyAndRename.h"
#include "datafiles/FileInfo.h"
#include "platform/FileSystemCalls.h"

namespace tk6200::ui {

std::optional<std::vector<std::string>> ChooseRecordingsToClean(UserInteraction& ui) {
  FileDialogRequest open;
  open.defaultExtension = kWaveDefaultExtension;
  open.filters = ParseFilter(kWaveFileFilter);
  open.options = kFileMustExist | kAllowMultiSelect;
  auto chosen = ui.ChooseFile(open);
  if (!chosen) return std::nullopt;
  // An answer without a paths list carries its one file in path. Wrapping it gives callers a
  // vector that is never empty unless the dialog was cancelled.
  if (chosen->paths.empty()) return std::vector<std::string>{chosen->path};
  return chosen->paths;
}

std::optional<std::string> ChooseCleanTarget(const std::string& source, UserInteraction& ui) {
  auto target = ui.ChooseFile(
      SaveFileRequest(kCleanSaveDefaultExtension, kWaveFileFilter, SuggestCleanName(source)));
  if (!target) return std::nullopt;
  // Tested on the name finally chosen, since the person can type over the suggested one. After the
  // box the caller gets the same nullopt as for a cancel.
  if (IsSameFile(source, target->path)) {
    ui.MessageBox("The target " + target->path +
                  " is the source file itself.\nChoose another name for the cleaned copy.");
    return std::nullopt;
  }
  return target->path;
}

std::optional<std::string> ChooseCleanFolder(const std::vector<std::string>& sources,
                                             UserInteraction& ui) {
  auto folder = ui.ChooseFolder("Folder for the cleaned copies",
                                sources.empty() ? std::string() : FolderOfPath(sources[0]));
  if (!folder || folder->empty()) return std::nullopt;
  return folder;
}

std::vector<std::string> BatchCleanStatusLines(const BatchCleanOutcome& outcome, std::size_t total,
                                               const std::string& folder) {
  std::vector<std::string> lines;
  for (const auto& item : outcome.items)
    lines.push_back(item.result.ok ? "Cleaned copy written to " + item.target
                                   : item.result.message);
  lines.push_back("Cleaned " + std::to_string(outcome.cleaned) + " of " + std::to_string(total) +
                  " recordings into " + folder + (outcome.stopped ? " (stopped)" : ""));
  return lines;
}

std::string BatchCleanShortfallMessage(const BatchCleanOutcome& outcome, std::size_t total) {
  // With 3 of 5 cleaned the text begins "2 of 5"; the subtraction is unsigned, so cleaned must not
  // exceed total.
  if (outcome.cleaned == total || outcome.stopped) return std::string();
  return std::to_string(total - outcome.cleaned) + " of " + std::to_string(total) +
         " recordings were not cleaned; the status pane says why.";
}

}  // namespace tk6200::ui
