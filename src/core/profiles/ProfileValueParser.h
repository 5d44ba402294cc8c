#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "profiles/ProfileTables.h"

namespace tk6200 {

// The outcome of reading a typed value for a coded field.
struct ParsedFieldValue {
  std::optional<uint8_t> code;  // the entry's item data when exactly one entry matches
  std::string validValues;      // the field's entries, as listed in a refusal
};

// Finds the entry a typed value stands for among the entries the editor lists for the
// field (trigger times at the given sampling-frequency code). The value is what
// `profile show` prints, with letter case and blanks ignored and the unit optional:
// "x10", "10", "300 kHz", "0.4", "0.4 s", "LED Int 3", "3", "man". Where two entries show
// the same text, the exact time in seconds (to 0.01 s) picks one of them. A value that
// matches no entry, or more than one, gives no code.
ParsedFieldValue ParseFieldValue(ProfileField field, uint8_t samplingCode, std::string_view value);

}  // namespace tk6200
