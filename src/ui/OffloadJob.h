#pragma once

#include <optional>
#include <string>

#include "card/offload/Offload.h"
#include "ui/UserInteraction.h"

namespace tk6200::ui {

inline constexpr const char* kOffloadFolderTitle = "Please select the archive folder :";

// The fields of the "Offload" dialog.
struct OffloadFields {
  std::string card;
  std::string archive;
  std::string site;
  std::string nameTemplate;
  bool recover = false;
};

// What a new dialog shows: the card, the archive chosen last in this process and the
// default name template.
OffloadFields InitialOffloadFields(const std::string& card);

// "Browse": asks for the archive folder starting at the field's text; nullopt when
// cancelled (the field keeps its text).
std::optional<std::string> BrowseOffloadArchive(const std::string& fieldText, UserInteraction& ui);

// The checks of "Offload": a missing archive or a wrong name template said in a box
// (false: the dialog stays open). A passed check remembers the archive for the next dialog.
bool CheckOffloadFields(const OffloadFields& fields, UserInteraction& ui);

// What the work off the user-interface thread gives back.
struct OffloadRun {
  bool opened = false;  // false: the card or folder could not be read
  std::string error;    // why it could not
  OffloadSummary summary;
};

// The work itself, without a word to the user: opens the card or folder and offloads it.
OffloadRun RunOffload(const OffloadFields& fields, const OffloadProgress& progress = {});

// The end of an offload as the person sees it: an error box when nothing could be done,
// else the summary (a warning when anything failed or was damaged); an archive that holds
// the card's files is remembered in the registry. True when the dialog closes.
bool ReportOffload(const OffloadRun& run, const std::string& archive, UserInteraction& ui);

// The closing message of an offload.
std::string OffloadSummaryText(const OffloadSummary& summary, const std::string& archive);

}  // namespace tk6200::ui
