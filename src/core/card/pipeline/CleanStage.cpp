/*
 * Cleans the root folder within one card session: mount, place the profile if one is wanted,
 * remove the other entries, write the root directory, pause, close. The flag clean steers the
 * later steps, while outcome keeps its success value unless a failure fills it in. The read-back
 * is requested before the close and its result asked after it.
 */
#include "card/pipeline/CleanStage.h"

#include "app/Pause.h"
#include "card/operations/CardMessages.h"
#include "card/operations/RootCleanup.h"
#include "card/session/CardSession.h"

namespace tk6200 {
CardOutcome RunCleanStage(const std::string& drive, std::string profilePath, StatusPane* pane,
                          bool onlyIfPresent, const DeviceOpener& opener,
                          WriteVerifier* verifier) {
  // A log of its own empties the log file again: afterwards it holds the clean stage only.
  OperationLog log(pane);
  log.WriteLineOnNewLine(TimeOfDayText() + " Clean started!");
  bool clean = false;
  CardOutcome outcome;
  auto fail = [&outcome](std::string message) {
    outcome = {CardResult::kClearFailed, std::move(message)};
  };
  {
    // Dismounts, ejects, flushes, unlocks and closes the card when it goes.
    CardSession session(log, verifier != nullptr ? verifier->Opener() : opener);
    clean = session.Mount(drive);
    if (!clean) {
      fail(WithReason(kClearFailedText, session.Failure()));
    } else {
      RootCleanup cleanup(session);
      // An empty path switches the rest to label-only cleaning: placing the profile and moving its
      // FAT chain are both skipped.
      if (onlyIfPresent && !cleanup.HasProfileFile()) profilePath.clear();
      const bool withProfile = !profilePath.empty();
      if (withProfile && !cleanup.PlaceProfileFirst(profilePath)) {
        clean = false;
        fail(WithReason(kDirectoryClearFailed,
                        "The card holds no PROFILE.INI to keep; nothing was written."));
      } else {
        clean = cleanup.RemoveAllButProfile(profilePath);
        // Taken before WriteRootDir can clear the flag too, so a refused removal and a failed
        // write get different messages below.
        const bool refused = !clean;
        if (clean) {
          // A FAT directory entry stores the file's first cluster, so the move has to precede
          // writing the root directory.
          if (withProfile) cleanup.MoveFatForFile("PROFILE.INI");
          clean = cleanup.WriteRootDir();
        }
        int pause = CardPauseMs(CardPause::kClean);
        log.WriteLineOnNewLine(TimeOfDayText() + " Please wait (clean) " + IntText(pause) + " ms");
        PauseMs(pause);
        // A refusal wrote nothing: the card is damaged, not half-cleaned.
        if (refused)
          fail(WithReason(kClearFailedText, cleanup.Refusal()));
        else if (!clean)
          fail(WithReason(kDirectoryClearFailed, kFormatAgain));
      }
    }
    // Only a successful clean is read back; a failed one keeps the message it already has.
    if (clean) session.VerifyBeforeRelease(verifier);
    session.Close();
    if (clean && session.ReadBackFailed()) {
      outcome = {CardResult::kReadBackFailed, kReadBackFailedText};
    }
  }
  return outcome;
}

}  // namespace tk6200
