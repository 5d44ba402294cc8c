/*
 * Maps each coded profile field to the fixed number of its list control, at compile time where the
 * field is a constant.
 */
#pragma once

#include "profiles/ProfileTables.h"

namespace tk6200::gui {

// The profile editor's control ids: the name field and the list of each coded field.
inline constexpr int kNameControlId = 1006;

// The ids fill 1008 to 1021 without gap or repeat, but not in the order of the cases. Without a
// default label, compilers can warn when a new field has no case.
constexpr int ControlIdOf(ProfileField field) {
  switch (field) {
    case ProfileField::kRecordingMode:
      return 1008;
    case ProfileField::kPreTriggerTime:
      return 1010;
    case ProfileField::kPostTriggerTime:
      return 1011;
    case ProfileField::kTimeExpansion:
      return 1009;
    case ProfileField::kReplayMode:
      return 1012;
    case ProfileField::kSamplingFrequency:
      return 1017;
    case ProfileField::kSaveMode:
      return 1018;
    case ProfileField::kTriggerSource:
      return 1019;
    case ProfileField::kHpFilter:
      return 1020;
    case ProfileField::kLedIntensity:
      return 1021;
    case ProfileField::kTriggerCount:
      return 1013;
    case ProfileField::kPulseTime:
      return 1014;
    case ProfileField::kWindowTime:
      return 1015;
    case ProfileField::kFileSpacingTime:
      return 1016;
  }
  // Reached only for a value outside the cases above; 0 is none of the ids.
  return 0;
}

}  // namespace tk6200::gui
