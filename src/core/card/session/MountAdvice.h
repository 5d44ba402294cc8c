#pragma once

namespace tk6200 {

// What to do with a card that holds no FAT32 file system (FAT12/16, unformatted, damaged).
inline constexpr const char* kNoFat32Advice =
    "The card holds no FAT32 file system that the recorder can use: format it (Format) "
    "first; formatting erases everything on it.";
// A root folder whose chain cannot be followed.
inline constexpr const char* kDamagedRootAdvice =
    "The root folder of the card cannot be read: its cluster chain is damaged. Nothing was "
    "written; repair the card (fsck.fat) or format it.";

}  // namespace tk6200
