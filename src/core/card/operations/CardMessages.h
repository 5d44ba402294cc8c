#pragma once

#include <string>

#include "card/session/MountAdvice.h"

namespace tk6200 {

inline constexpr const char* kFormatConfirmation =
    "Format of %s will erase all data on it!\r\n Start format?";
inline constexpr const char* kTidyConfirmation =
    "Tidying %s keeps only PROFILE.INI and removes every other entry of its root "
    "folder!\r\n Start?";
inline constexpr const char* kFormatFailedText = "Format failed!";
inline constexpr const char* kClearFailedText = "Clear failed!";
inline constexpr const char* kDirectoryClearFailed = "Directory Clear failed (ok if Windows 7)!";
inline constexpr const char* kRemoveCard = "Please remove disk/memory card!";
inline constexpr const char* kOverwriteOnCard = "Overwrite existing file on the memory card.";
inline constexpr const char* kCopyFailedText = "Copy failed!";
// Between the question and the work the card was changed or swapped for another.
inline constexpr const char* kCardChangedText =
    "The memory card changed since it was checked: nothing was written. Start again.";

// Said when a write to the card failed part-way: what is on it may be half-changed.
inline constexpr const char* kFormatAgain =
    "Writing to the memory card failed: the card must be formatted again before it is used!";
// A chain that an operation would free or move is damaged; nothing was written.
// Arguments: the entry's name, what is wrong with its chain.
inline constexpr const char* kDamagedChain =
    "\nThe cluster chain of %s %s: the card is damaged. Nothing was written; repair the "
    "card (fsck.fat) or format it.\n";
// An input file that is no readable regular file; argument: the path.
inline constexpr const char* kNotARegularFile = "%s is no readable regular file.\n";

// A message followed by its reason and what to do, on a line of its own; the message
// alone when there is no reason to tell.
inline std::string WithReason(const char* message, const std::string& reason) {
  return reason.empty() ? std::string(message) : std::string(message) + "\r\n" + reason;
}

}  // namespace tk6200
