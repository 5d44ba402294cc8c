#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "datafiles/BatchClean.h"
#include "ui/UserInteraction.h"

namespace tk6200::ui {

// "Clean file": the recordings to clean, one or several from one open dialog; nullopt
// when cancelled.
std::optional<std::vector<std::string>> ChooseRecordingsToClean(UserInteraction& ui);

// The cleaned copy of one recording: the save dialog offers its "_c" name. Nullopt when
// cancelled, or when the name chosen is the recording itself (said in a box).
std::optional<std::string> ChooseCleanTarget(const std::string& source, UserInteraction& ui);

// The folder for the cleaned copies of several recordings, starting at the first one's.
std::optional<std::string> ChooseCleanFolder(const std::vector<std::string>& sources,
                                             UserInteraction& ui);

// What a batch tells the status pane: a line per recording, then the count.
std::vector<std::string> BatchCleanStatusLines(const BatchCleanOutcome& outcome, std::size_t total,
                                               const std::string& folder);

// The box after a batch that left recordings uncleaned without being stopped; empty
// when there is nothing to say.
std::string BatchCleanShortfallMessage(const BatchCleanOutcome& outcome, std::size_t total);

}  // namespace tk6200::ui
