#pragma once

#include <optional>
#include <string>

#include "ui/UserInteraction.h"

namespace tk6200::ui {

// The files the main window's buttons ask for before they open their dialogs; nullopt
// when the user cancelled.

// "Edit file": a profile collection; a new name may be given (the editor starts empty).
std::optional<std::string> ChooseCollectionToEdit(UserInteraction& ui);
// "Edit list": a play list; a new name may be given.
std::optional<std::string> ChoosePlayListToEdit(UserInteraction& ui);
// "Info": an existing recording.
std::optional<std::string> ChooseRecordingForInfo(UserInteraction& ui);

}  // namespace tk6200::ui
