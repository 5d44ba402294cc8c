/*
 * Puts the copy-and-rename work behind dialogs: browsing for a destination, and running the copy
 * with its questions and closing box.
 */
#include "ui/CopyAndRenameJob.h"

namespace tk6200::ui {

std::optional<std::string> BrowseCopyDestination(const std::string& fieldText,
                                                 UserInteraction& ui) {
  // Stored before the dialog opens, so it supplies the start folder and stays remembered after a
  // cancel.
  SetLastDestinationFolder(fieldText);
  std::optional<std::string> chosen = ui.ChooseFolder(kCopyFolderTitle, LastDestinationFolder());
  if (!chosen || chosen->empty()) return std::nullopt;
  std::string folder = BrowsedPathToFolder(*chosen);
  SetLastDestinationFolder(folder);
  return folder;
}

CopyOutcome CopyAndRenameFiles(const CopyRequest& request, UserInteraction& ui,
                               const CopyKeepGoing& keepGoing) {
  CopyOutcome outcome = tk6200::CopyAndRenameFiles(
      request,
      [&ui](const std::string& message) {
        // Any answer but OK returns false to the copy routine.
        return ui.MessageBox(message, MsgButtons::kOkCancel, MsgIcon::kError) == MsgResult::kOk;
      },
      keepGoing);
  // A run that never started has a refusal to show, not a summary.
  if (!outcome.ran)
    ui.MessageBox(outcome.refusal, MsgButtons::kOk, MsgIcon::kDefault);
  else
    ui.MessageBox(outcome.summary, MsgButtons::kOk, MsgIcon::kInformation);
  return outcome;
}

}  // namespace tk6200::ui
