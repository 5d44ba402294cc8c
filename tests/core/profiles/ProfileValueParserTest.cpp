/*
 * Checks how text typed for a profile field becomes the code stored in the record. ParseFieldValue
 * takes the field, the sampling code and the text, and returns an optional code together with a
 * list of valid values for the refusal message. The sampling code matters because trigger-time
 * entries differ between rates, so the same text can be valid at one rate and refused at another.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "profiles/ProfileValueParser.h"

namespace tk6200 {
namespace {

// These are sampling codes, that is positions in the rate table, not rates.
constexpr uint8_t k100kHz = 4;
constexpr uint8_t k300kHz = 8;
constexpr uint8_t k768kHz = 13;

struct ValueCase {
  ProfileField field;
  uint8_t sampling;
  const char* typed;
  // Empty when the text has to be refused.
  std::optional<uint8_t> code;
};

// The values `profile show` prints, in any case, with or without their units; never the
// stored codes, which read like values ("--time-expansion 5" is x 5, not code 5 = x 20).
TEST(ParseFieldValue, TakesWhatShowPrints) {
  using F = ProfileField;
  // A number is matched with the shown value: "5" gives code 3 because "x 5" has that code, and
  // "8" is refused as a frequency although 8 is the code of 300 kHz. A unit must belong to the
  // field, so "5 s" is no time expansion. "Man" is accepted for the post-trigger time only, as in
  // the lists, and a lone "x" or "inf" is not a number.
  const ValueCase cases[] = {
      {F::kTimeExpansion, k300kHz, "5", 3},
      {F::kTimeExpansion, k300kHz, "x5", 3},
      {F::kTimeExpansion, k300kHz, "X 10", 4},
      {F::kTimeExpansion, k300kHz, "20", 5},
      {F::kTimeExpansion, k300kHz, "5 s", std::nullopt},
      {F::kTimeExpansion, k300kHz, "4", std::nullopt},
      {F::kSamplingFrequency, k300kHz, "300", 8},
      {F::kSamplingFrequency, k300kHz, "300 kHz", 8},
      {F::kSamplingFrequency, k300kHz, "300KHZ", 8},
      {F::kSamplingFrequency, k300kHz, "44.1", 1},
      {F::kSamplingFrequency, k300kHz, "300 s", std::nullopt},
      {F::kSamplingFrequency, k300kHz, "8", std::nullopt},
      {F::kPreTriggerTime, k300kHz, "0.4", 3},
      {F::kPreTriggerTime, k300kHz, "0.4 s", 3},
      {F::kPreTriggerTime, k300kHz, " 10 s ", 9},
      {F::kPreTriggerTime, k300kHz, "10", 9},
      {F::kPreTriggerTime, k300kHz, "OFF", 0},
      {F::kPreTriggerTime, k300kHz, "Man", std::nullopt},
      {F::kPostTriggerTime, k300kHz, "man", 13},
      {F::kPreTriggerTime, k300kHz, "0.3", std::nullopt},  // listed at other rates only
      {F::kLedIntensity, k300kHz, "3", 3},
      {F::kLedIntensity, k300kHz, "LED Int 7", 7},
      {F::kLedIntensity, k300kHz, "ledint0", 0},
      {F::kLedIntensity, k300kHz, "8", std::nullopt},
      {F::kTriggerCount, k300kHz, "9", 9},
      {F::kTriggerCount, k300kHz, "0", std::nullopt},
      {F::kPulseTime, k300kHz, "0", 0},
      {F::kTriggerSource, k300kHz, "het", 1},
      {F::kTriggerSource, k300kHz, "2", std::nullopt},
      {F::kSaveMode, k300kHz, "PROMPT", 2},
      {F::kHpFilter, k300kHz, "On", 1},
      {F::kHpFilter, k300kHz, "", std::nullopt},
      {F::kTimeExpansion, k300kHz, "x", std::nullopt},
      {F::kTimeExpansion, k300kHz, "inf", std::nullopt},
  };
  for (const ValueCase& c : cases)
    EXPECT_EQ(ParseFieldValue(c.field, c.sampling, c.typed).code, c.code)
        << FieldInfoFor(c.field).label << " '" << c.typed << "'";
}

// At 100 kHz two trigger times both read "3 s" (2.62 s and 3.28 s), at 768 kHz two read
// "0.3 s" (0.26 s and 0.34 s): the shown text is ambiguous, the exact time is not.
TEST(ParseFieldValue, EntriesThatReadAlikeTakeTheirExactTime) {
  using F = ProfileField;
  // Two or three decimals pick one of the twins: "2.62" and "2.621 s" both give index 6, "3.28"
  // and "3.277" index 7. "3.3" fits neither exact time closely enough and is refused. "1" needs no
  // decimals, since just one entry reads that way.
  const ValueCase cases[] = {
      {F::kPreTriggerTime, k100kHz, "3", std::nullopt},
      {F::kPreTriggerTime, k100kHz, "3 s", std::nullopt},
      {F::kPreTriggerTime, k100kHz, "2.62", 6},
      {F::kPreTriggerTime, k100kHz, "2.621 s", 6},
      {F::kPreTriggerTime, k100kHz, "3.28", 7},
      {F::kPostTriggerTime, k100kHz, "3.277", 7},
      {F::kPreTriggerTime, k100kHz, "3.3", std::nullopt},
      {F::kPreTriggerTime, k100kHz, "1", 5},
      {F::kPreTriggerTime, k768kHz, "0.3", std::nullopt},
      {F::kPreTriggerTime, k768kHz, "0.26", 2},
      {F::kPreTriggerTime, k768kHz, "0.34 s", 3},
  };
  for (const ValueCase& c : cases)
    EXPECT_EQ(ParseFieldValue(c.field, c.sampling, c.typed).code, c.code)
        << int(c.sampling) << " '" << c.typed << "'";
}

TEST(ParseFieldValue, RefusalListsTheValidValues) {
  // Only entries that read alike get their exact time in brackets, so the user sees what to type.
  // The list padding is gone, and "Man" is absent because this is the pre-trigger field.
  EXPECT_EQ(ParseFieldValue(ProfileField::kPreTriggerTime, k100kHz, "7").validValues,
            "Off, 1 s, 3 s (2.62 s), 3 s (3.28 s), 5 s, 10 s, 20 s, 30 s, 50 s");
  EXPECT_EQ(ParseFieldValue(ProfileField::kTimeExpansion, k100kHz, "7").validValues,
            "x 1, x 2, x 3, x 5, x 10, x 20, x 30");
}

}  // namespace
}  // namespace tk6200
