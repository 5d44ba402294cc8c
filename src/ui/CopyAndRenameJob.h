#pragma once

#include <optional>
#include <string>

#include "datafiles/CopyAndRename.h"
#include "ui/UserInteraction.h"

namespace tk6200::ui {

// "Browse": remembers the field's text as the last destination, asks for a folder starting
// there and returns the chosen folder (remembered too); nullopt when cancelled.
std::optional<std::string> BrowseCopyDestination(const std::string& fieldText, UserInteraction& ui);

// "OK" as the person sees it: a failed check in a warning box (the dialog stays open), a
// failed copy asked about with the error icon (OK goes on), then the summary with the
// information icon.
CopyOutcome CopyAndRenameFiles(const CopyRequest& request, UserInteraction& ui,
                               const CopyKeepGoing& keepGoing = {});

}  // namespace tk6200::ui
