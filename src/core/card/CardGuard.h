#pragma once

#include <string>

#include "card/CardResult.h"

namespace tk6200 {

// The card the main window has selected: the selector's text (empty when nothing is
// selected) and the device or image path behind it.
struct CardChoice {
  std::string text;
  std::string root;
  bool Empty() const { return text.empty(); }
};

// The pipeline's message says "file system", the two transfers' "filesystem". Format
// (and "Transfer file", which formats) takes a FAT12/FAT16 or unformatted card as well:
// formatting is what makes it one for the recorder.
enum class GuardWording { kPipeline, kTransfer, kFormat };

inline constexpr const char* kNoDeviceSelected = "No device selected!";
inline constexpr const char* kNotFat32Pipeline =
    "Memory card must have a file system of type FAT32!";
inline constexpr const char* kNotFat32Transfer =
    "Memory card must have a filesystem of type FAT32!";
// What follows either: the card's file system and what to do.
inline constexpr const char* kFormatHint =
    "Format the card (Format) to make it FAT32 for the recorder; formatting erases everything "
    "on it.";

// The checks every card operation makes first (a card is selected, it may be used as a
// card, it can be opened for writing, it holds FAT32): Ok, or the refusal and its message.
CardOutcome CheckCardGuard(const CardChoice& card, GuardWording wording);

}  // namespace tk6200
