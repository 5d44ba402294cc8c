/*
 * Shows a file dialog for the main window's file buttons and passes on just the chosen path. The
 * two edit choices share ChooseToEdit, which differs from the choice of a recording in the options
 * it sets.
 */
#include "ui/app/MainWindowFiles.h"

#include "datafiles/FileInfo.h"
#include "ui/playlist/PlayListLogic.h"
#include "ui/profiles/ProfileCollectionLogic.h"

namespace tk6200::ui {
namespace {

// An open dialog that also takes a name that does not exist yet, after asking.
std::optional<std::string> ChooseToEdit(const std::string& extension, const std::string& filter,
                                        UserInteraction& ui) {
  FileDialogRequest request;
  request.defaultExtension = extension;
  request.filters = ParseFilter(filter);
  // kFileMustExist is left out because a name without a file is how a new collection or play list
  // is begun; kCreatePrompt is what makes the dialog ask first.
  request.options = kHideReadOnly | kCreatePrompt;
  auto chosen = ui.ChooseFile(request);
  if (!chosen) return std::nullopt;
  return chosen->path;
}

}  // namespace

std::optional<std::string> ChooseCollectionToEdit(UserInteraction& ui) {
  return ChooseToEdit("kvprof", kProfileCollectionFilter, ui);
}

std::optional<std::string> ChoosePlayListToEdit(UserInteraction& ui) {
  return ChooseToEdit("LST", kPlayListOpenFilter, ui);
}

std::optional<std::string> ChooseRecordingForInfo(UserInteraction& ui) {
  auto chosen = ui.ChooseFile(OpenExistingFileRequest(kWaveDefaultExtension, kWaveFileFilter));
  if (!chosen) return std::nullopt;
  return chosen->path;
}

}  // namespace tk6200::ui
