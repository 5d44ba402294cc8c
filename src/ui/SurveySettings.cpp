/*
 * Turns the survey dialog's entries into GUANO settings and words the choices and the status line.
 * SurveySettingsFrom parses the fields first, then the zone, and stops at the first error, so the
 * message concerns one problem at a time.
 */
#include "ui/SurveySettings.h"

#include <algorithm>

#include "datafiles/RecordingTime.h"

namespace tk6200::ui {
namespace {

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  // For "  +02:00 " first is 2 and the last kept position 7, giving 7 - 2 + 1 = 6 characters. The
  // check above ensures that a last one exists.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

const std::vector<unsigned>& TimeExpansionFactors() {
  static const std::vector<unsigned> factors{1, 5, 10, 20};
  return factors;
}

std::string TimeExpansionChoice(unsigned factor) {
  return factor == 1 ? "None (as recorded)" : "x" + std::to_string(factor) + " slower";
}

std::size_t TimeExpansionChoiceIndex(unsigned factor) {
  const std::vector<unsigned>& factors = TimeExpansionFactors();
  const auto found = std::find(factors.begin(), factors.end(), factor);
  // A factor not offered, such as 7, shares index 0 with factor 1.
  return found == factors.end() ? 0 : static_cast<std::size_t>(found - factors.begin());
}

std::optional<GuanoSettings> SurveySettingsFrom(const SurveyEntries& entries,
                                                std::string* message) {
  GuanoSettings settings;
  std::optional<GuanoFields> fields = ParseSurveyText(entries.fields, message);
  if (!fields) return std::nullopt;
  settings.survey = std::move(*fields);
  // A zone of blanks counts as none and leaves timeZone unset; any other text must parse.
  if (const std::string zone = Trimmed(entries.zone); !zone.empty()) {
    settings.timeZone = ParseTimeZoneSetting(zone, message);
    if (!settings.timeZone) return std::nullopt;
  }
  // Zero becomes 1; other factors pass through without being compared with the offered list.
  settings.timeExpansion = std::max(1u, entries.timeExpansion);
  return settings;
}

std::string SurveyStatusLine(const GuanoSettings& settings, const std::string& zone) {
  const std::string shownZone = Trimmed(zone);
  // Two fields, zone +02:00 and factor 10 give "Cleaned copies get 2 survey fields, time zone
  // +02:00, time expansion x10".
  return "Cleaned copies get " + std::to_string(settings.survey.size()) + " survey fields" +
         (shownZone.empty() ? std::string() : ", time zone " + shownZone) +
         (settings.timeExpansion > 1 ? ", time expansion x" + std::to_string(settings.timeExpansion)
                                     : std::string());
}

}  // namespace tk6200::ui
