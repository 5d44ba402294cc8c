#include "profiles/ProfileValueParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

namespace tk6200 {
namespace {

// A value split into a unit before the number ("x", "ledint"), the number and a unit
// after it ("s", "khz"); labels without a number keep their whole text in `word`.
struct ValueParts {
  std::string word;
  std::string prefix;
  std::optional<double> number;
  std::string suffix;
};

std::string Folded(std::string_view text) {
  std::string folded;
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return folded;
}

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

bool StripPrefix(std::string& text, std::string_view prefix) {
  if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0) return false;
  text.erase(0, prefix.size());
  return true;
}

bool StripSuffix(std::string& text, std::string_view suffix) {
  if (text.size() <= suffix.size() ||
      text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  text.erase(text.size() - suffix.size());
  return true;
}

ValueParts Split(std::string_view text) {
  ValueParts parts;
  parts.word = Folded(text);
  std::string rest = parts.word;
  for (std::string_view prefix : {"ledint", "x"})
    if (StripPrefix(rest, prefix)) {
      parts.prefix = prefix;
      break;
    }
  for (std::string_view suffix : {"khz", "s"})
    if (StripSuffix(rest, suffix)) {
      parts.suffix = suffix;
      break;
    }
  double number = 0;
  const char* end = rest.data() + rest.size();
  const auto [at, error] = std::from_chars(rest.data(), end, number);
  if (!rest.empty() && error == std::errc() && at == end && std::isfinite(number))
    parts.number = number;
  return parts;
}

// The value as the entry's text: the same word, or the same number with at most the
// entry's own units.
bool MatchesText(const ValueParts& value, const ValueParts& label) {
  if (value.word == label.word) return true;
  if (!value.number || !label.number || *value.number != *label.number) return false;
  return (value.prefix.empty() || value.prefix == label.prefix) &&
         (value.suffix.empty() || value.suffix == label.suffix);
}

// The value as the exact time of a trigger-time entry, in seconds to 0.01 s.
bool MatchesExactTime(const ValueParts& value, uint32_t timeMs) {
  if (timeMs == 0 || !value.number || !value.prefix.empty() ||
      !(value.suffix.empty() || value.suffix == "s"))
    return false;
  return std::fabs(*value.number * 1000.0 - timeMs) <= 5.0 + 1e-6;
}

bool IsTriggerField(ProfileField field) {
  return field == ProfileField::kPreTriggerTime || field == ProfileField::kPostTriggerTime;
}

std::string SecondsText(uint32_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", ms / 1000.0);
  return text;
}

}  // namespace

ParsedFieldValue ParseFieldValue(ProfileField field, uint8_t samplingCode, std::string_view value) {
  ParsedFieldValue result;
  const std::vector<ListEntry> entries = ListEntriesFor(field, samplingCode);
  const ValueParts typed = Split(value);

  std::vector<std::string> shown;
  for (const ListEntry& entry : entries) shown.push_back(Trimmed(entry.text));
  std::set<uint8_t> codes;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto code = static_cast<uint8_t>(entries[i].itemData);
    // 0 for entries without a time ("Off", "Man", the other fields).
    const uint32_t timeMs =
        IsTriggerField(field) ? TriggerTimeMs(samplingCode, code).value_or(0) : 0;
    if (MatchesText(typed, Split(shown[i])) || MatchesExactTime(typed, timeMs)) codes.insert(code);

    if (!result.validValues.empty()) result.validValues += ", ";
    result.validValues += shown[i];
    // Entries that read alike are told apart by their exact times.
    const bool twin = std::count(shown.begin(), shown.end(), shown[i]) > 1;
    if (twin && timeMs != 0) result.validValues += " (" + SecondsText(timeMs) + ")";
  }
  if (codes.size() == 1) result.code = *codes.begin();
  return result;
}

}  // namespace tk6200
