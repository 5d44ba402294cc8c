#include "card/pipeline/CleanStage.h"

#include <memory>

#include "app/Pause.h"
#include "card/engine/Fat32Dir.h"
#include "card/engine/Fat32Disk.h"
#include "card/pipeline/CardMessages.h"

namespace tk6200 {

namespace {

bool HasProfileSlot(const Fat32DirCls& root) {
  const auto& slots = root.Slots();
  for (size_t i = 1; i < slots.size(); ++i)
    if (Fat32DirCls::IsProfileSlot(slots[i])) return true;
  return false;
}

}  // namespace

bool RunCleanStage(const std::string& drive, std::string profilePath, StatusPane* pane,
                   UserInteraction& ui, bool onlyIfPresent) {
  // The context empties the log file again: afterwards it holds the clean stage only.
  auto disk = std::make_unique<Fat32DiskCls>(pane);
  disk->WriteLineOnNewLine(TimeOfDayText() + " Clean started!");

  bool clean = disk->fat_mount(drive);
  if (clean && onlyIfPresent && !HasProfileSlot(*disk->RootDir())) profilePath.clear();
  const bool withProfile = !profilePath.empty();
  if (!clean) {
    ui.MessageBox(kClearFailed);
  } else if (withProfile && !disk->RootDir()->PlaceProfileFirst(profilePath)) {
    clean = false;
    ui.MessageBox(kDirectoryClearFailed);
  } else {
    Fat32DirCls& root = *disk->RootDir();
    clean = root.RemoveAllButProfile(profilePath);
    if (clean) {
      if (withProfile) root.MoveFatForFile("PROFILE.INI");
      clean = root.WriteRootDir();
    }
    int pause = CardPauseMs(CardPause::Clean);
    disk->WriteLineOnNewLine(TimeOfDayText() + " Please wait (clean) " + IntText(pause) + " ms");
    PauseMs(pause);
    if (!clean) ui.MessageBox(kDirectoryClearFailed);
  }
  // Dismounts, ejects, flushes, unlocks and closes the card, then closes the log file.
  disk.reset();
  return clean;
}

}  // namespace tk6200
