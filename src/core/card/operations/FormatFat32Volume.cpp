/*
 * Prepares a card in up to three steps: query the volume, quick-format it, then copy a profile
 * into the new root folder. A step that fails is logged and ends the run with false, so later
 * steps can rely on the earlier ones.
 */
#include "card/operations/FormatFat32Volume.h"

#include "app/TextFormat.h"
#include "card/operations/CardRootFolder.h"
#include "card/operations/VolumeFormatService.h"

namespace tk6200 {

bool FormatFat32Volume(OperationLog& log, const std::string& root, std::string profilePath,
                       const DeviceOpener& opener, const FormatProgress& progress) {
  LogFormatted(log, "Formating disk/memory card in %s started\n\n", root.c_str());

  // The volume query: a card that cannot be found or opened fails here, with its errno.
  FormatTarget volume = QueryVolume(root, opener);
  if (!volume.found) {
    LogFormatted(log, "Query for volumes failed. Error code = %0x\n",
                 static_cast<unsigned>(volume.error));
    return false;
  }
  log.WriteLine(("Drive letter : " + root + "\n").c_str());
  log.WriteLine(("Label : " + volume.label.substr(0, 11) + "\n").c_str());

  FormatRequest request;
  // The label was read by the query above, before the format replaces the file system that held
  // it; an empty result selects the default.
  const std::string kept = UsableLabel(volume.label);
  request.label = kept.empty() ? kDefaultVolumeLabel : kept;
  request.progress = progress;
  FormatReport report = QuickFormatFat32(root, request, opener);
  if (report.returnValue != kFormatSuccess) {
    // The code alone tells the user nothing: its meaning goes beside it.
    LogFormatted(log, "\nFormat result code: %d (%s)\n ", report.returnValue,
                 FormatReturnText(report.returnValue).c_str());
    return false;
  }
  LogFormatted(log, "\nFormat success on disk: %s\n ", root.c_str());

  if (profilePath.empty()) return true;
  // The copy opens the card by itself, so it needs the finished format. When it fails the result
  // is false although the card is already formatted.
  if (CopyFileToCardRoot(root, profilePath, "PROFILE.INI", opener) != 0) {
    LogFormatted(log, "PROFILE.INI creation from %s FAILED.", profilePath.c_str());
    return false;
  }
  LogFormatted(log, "PROFILE.INI created from %s.", profilePath.c_str());
  return true;
}

}  // namespace tk6200
