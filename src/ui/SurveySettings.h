#pragma once

#include <optional>
#include <string>
#include <vector>

#include "datafiles/Guano.h"

namespace tk6200::ui {

inline constexpr const char* kSurveyCaption = "Survey metadata";
inline constexpr const char* kSurveyFieldsLabel =
    "Fields for the GUANO metadata of cleaned copies, one 'KEY: VALUE' per line\n"
    "(e.g. 'NABat|Site Name: Pond 4', 'Note: ...'; # starts a comment):";
inline constexpr const char* kSurveyFieldsPlaceholder =
    "NABat|Site Name: \nNABat|Grid Cell GRTS ID: ";
inline constexpr const char* kSurveyZoneLabel =
    "Time zone of the recorder clock where the recording cannot tell\n"
    "(+02:00 or Europe/Berlin; empty: none):";
inline constexpr const char* kSurveyTimeExpansionLabel = "Time expansion of cleaned copies:";

// What the person typed and chose in the survey dialog.
struct SurveyEntries {
  std::string fields;  // "KEY: VALUE" lines
  std::string zone;    // the recorder clock's zone; empty: none
  unsigned timeExpansion = 1;
};

// The time-expansion factors offered: the recorder's own replay factors, 1 keeping the
// recorded rate.
const std::vector<unsigned>& TimeExpansionFactors();
// A factor as the choice list shows it.
std::string TimeExpansionChoice(unsigned factor);
// The place of a factor in TimeExpansionFactors(); 0 (none) for one not offered.
std::size_t TimeExpansionChoiceIndex(unsigned factor);

// The GUANO settings of cleaned copies the entries give. Nothing, with the reason in
// *message, while a line or the zone is wrong: the dialog then stays open.
std::optional<GuanoSettings> SurveySettingsFrom(const SurveyEntries& entries, std::string* message);

// What the status pane says once the settings are taken.
std::string SurveyStatusLine(const GuanoSettings& settings, const std::string& zone);

}  // namespace tk6200::ui
