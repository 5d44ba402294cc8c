/*
 * Holds the wording that the card jobs show or return as questions, failures and closing message,
 * and the filters for choosing their input files.
 */
#pragma once

namespace tk6200 {

// A printf format: Confirmation in PrepareCard.cpp passes one string, so this text and the tidy
// one must keep exactly one %s.
inline constexpr const char* kFormatConfirmation =
    "Format of %s will erase all data on it!\r\n Start format?";
inline constexpr const char* kTidyConfirmation =
    "Tidying %s keeps only PROFILE.INI and removes every other entry of its root "
    "folder!\r\n Start?";
inline constexpr const char* kFormatFailed = "Format failed!";
inline constexpr const char* kClearFailed = "Clear failed!";
inline constexpr const char* kDirectoryClearFailed = "Directory Clear failed (ok if Windows 7)!";
inline constexpr const char* kRemoveCard = "Please remove disk/memory card!";
inline constexpr const char* kOverwriteOnCard = "Overwrite existing file on the memory card.";
inline constexpr const char* kCopyFailed = "Copy failed!";

// Text and pattern alternate between the bars, and a double bar ends the list.
inline constexpr const char* kProfileFilter =
    "Profile Files (*.kvprof)|*.kvprof|All Files (*.*)|*.*||";
inline constexpr const char* kFirmwareFilter =
    "TK6200 Program Files (*.TK6200)|*.TK6200|All Files (*.*)|*.*||";
inline constexpr const char* kPlayListFilter =
    "Play List Files (*.LST)|*.LST|All Files (*.*)|*.*||";

}  // namespace tk6200
