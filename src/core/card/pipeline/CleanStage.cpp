#include "card/pipeline/CleanStage.h"

#include "app/Pause.h"
#include "card/operations/CardMessages.h"
#include "card/operations/RootCleanup.h"
#include "card/session/CardSession.h"

namespace tk6200 {
namespace {

bool HasProfile(const CardSession& session) {
  for (const fat::DirEntry& e : session.Root()->List().entries) {
    if (!e.IsDirectory() && !e.IsLabel() && RootCleanup::IsProfileSlot(e.shortField.data()))
      return true;
  }
  return false;
}

}  // namespace

bool RunCleanStage(const std::string& drive, std::string profilePath, StatusPane* pane,
                   UserInteraction& ui, bool onlyIfPresent, const DeviceOpener& opener,
                   WriteVerifier* verifier) {
  // A log of its own empties the log file again: afterwards it holds the clean stage only.
  OperationLog log(pane);
  log.WriteLineOnNewLine(TimeOfDayText() + " Clean started!");
  bool clean = false;
  {
    // Dismounts, ejects, flushes, unlocks and closes the card when it goes.
    CardSession session(log, verifier != nullptr ? verifier->Opener() : opener);
    clean = session.Mount(drive);
    if (clean && onlyIfPresent && !HasProfile(session)) profilePath.clear();
    const bool withProfile = !profilePath.empty();
    if (!clean) {
      ui.MessageBox(kClearFailed);
    } else {
      RootCleanup cleanup(session);
      if (withProfile && !cleanup.PlaceProfileFirst(profilePath)) {
        clean = false;
        ui.MessageBox(kDirectoryClearFailed);
      } else {
        clean = cleanup.RemoveAllButProfile(profilePath);
        if (clean) {
          if (withProfile) cleanup.MoveFatForFile("PROFILE.INI");
          clean = cleanup.WriteRootDir();
        }
        int pause = CardPauseMs(CardPause::Clean);
        log.WriteLineOnNewLine(TimeOfDayText() + " Please wait (clean) " + IntText(pause) + " ms");
        PauseMs(pause);
        if (!clean) ui.MessageBox(kDirectoryClearFailed);
      }
    }
    if (clean) session.VerifyBeforeRelease(verifier);
    session.Close();
    if (clean && session.ReadBackFailed()) {
      clean = false;
      ui.MessageBox(kReadBackFailed);
    }
  }
  return clean;
}

}  // namespace tk6200
