#include "card/pipeline/CleanStage.h"

#include "app/Pause.h"
#include "card/operations/CardMessages.h"
#include "card/operations/RootCleanup.h"
#include "card/session/CardSession.h"

namespace tk6200 {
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
    if (!clean) {
      ui.MessageBox(WithReason(kClearFailed, session.Failure()));
    } else {
      RootCleanup cleanup(session);
      if (onlyIfPresent && !cleanup.HasProfileFile()) profilePath.clear();
      const bool withProfile = !profilePath.empty();
      if (withProfile && !cleanup.PlaceProfileFirst(profilePath)) {
        clean = false;
        ui.MessageBox(WithReason(kDirectoryClearFailed,
                                 "The card holds no PROFILE.INI to keep; nothing was written."));
      } else {
        clean = cleanup.RemoveAllButProfile(profilePath);
        const bool refused = !clean;
        if (clean) {
          if (withProfile) cleanup.MoveFatForFile("PROFILE.INI");
          clean = cleanup.WriteRootDir();
        }
        int pause = CardPauseMs(CardPause::Clean);
        log.WriteLineOnNewLine(TimeOfDayText() + " Please wait (clean) " + IntText(pause) + " ms");
        PauseMs(pause);
        // A refusal wrote nothing: the card is damaged, not half-cleaned.
        if (refused)
          ui.MessageBox(WithReason(kClearFailed, cleanup.Refusal()));
        else if (!clean)
          ui.MessageBox(WithReason(kDirectoryClearFailed, kFormatAgain));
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
