#pragma once

#include <string>

#include "app/UserInteraction.h"

namespace tk6200 {

// The card the main window has selected: the selector's text (empty when nothing is
// selected) and the device or image path behind it.
struct CardChoice {
  std::string text;
  std::string root;
  bool Empty() const { return text.empty(); }
};

// The pipeline's message says "file system", the two transfers' "filesystem".
enum class GuardWording { Pipeline, Transfer };

inline constexpr const char* kNoDeviceSelected = "No device selected!";
inline constexpr const char* kNotFat32Pipeline =
    "Memory card must have a file system of type FAT32!";
inline constexpr const char* kNotFat32Transfer =
    "Memory card must have a filesystem of type FAT32!";

// The checks every card operation makes first (a card is selected, it may be used as a
// card, it can be opened for writing, it holds FAT32); shows the message and returns
// false when the operation must not go on.
bool PassesCardGuard(const CardChoice& card, UserInteraction& ui, GuardWording wording);

}  // namespace tk6200
