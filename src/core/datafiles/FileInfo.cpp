/*
 * Loads the metadata texts of one recording for display and writes them out as a labelled text.
 * LoadFileInfo fills a FileInfoTexts or gives a refusal message; BuildFileInfoText turns those
 * texts into lines, and SaveFileInfoText puts the result on disk. The functions share no state, so
 * the texts should be used only after a load with ok set.
 */
#include "datafiles/FileInfo.h"

#include "app/SafeText.h"
#include "app/Windows1252.h"
#include "datafiles/DataFileHeader.h"
#include "datafiles/FileIo.h"
#include "datafiles/PathText.h"

namespace tk6200 {

FileInfoLoad LoadFileInfo(const std::string& path) {
  FileInfoLoad load;
  FileDescriptor file = OpenForReading(path);
  if (!file.IsOpen()) {
    load.message = "Unable to read file '" + path + "'!";
    return load;
  }
  // Both buffers start zeroed, so a block cut short by the end of the file reads as empty texts
  // there.
  WaveHeader header{};
  RecorderBlock block{};
  std::size_t headerRead = ReadUpTo(file.Fd(), header.data(), header.size());
  bool accepted = false;
  if (headerRead == header.size() && CheckWaveHeader(header)) {
    // Continues at byte 44, where the header read left the descriptor. The check also zeroes what
    // lies beyond the block's own length: with length 100 the GPS time at 68 survives, while the
    // longitude at 100 and all later texts come out empty.
    std::size_t blockRead = ReadUpTo(file.Fd(), block.data(), block.size());
    accepted = CheckRecorderBlock(blockRead, block);
  }
  file.Close();
  if (!accepted) {
    load.message = "File '" + path + "' has NOT the format of a TK6200 data file!";
    return load;
  }
  load.ok = true;
  load.texts.path = path;
  load.texts.recorderFileName = DecodeWindows1252(BlockText(block, kRecorderFileNameOffset));
  load.texts.recordingDate =
      FormatRecordingDate(DecodeWindows1252(BlockText(block, kRecordingDateOffset)));
  load.texts.gpsTime = DecodeWindows1252(BlockText(block, kGpsTimeOffset));
  load.texts.gpsLatitude = DecodeWindows1252(BlockText(block, kGpsLatitudeOffset));
  load.texts.gpsLongitude = DecodeWindows1252(BlockText(block, kGpsLongitudeOffset));
  load.texts.firmware = DecodeWindows1252(BlockText(block, kFirmwareOffset));
  return load;
}

// Labels are padded to 20 characters so that the values line up.
std::array<std::string, 7> FileInfoLines(const FileInfoTexts& texts) {
  return {
      "File name:          " + texts.path,          "TK6200 File name:   " + texts.recorderFileName,
      "TK6200 Date:        " + texts.recordingDate, "GPS Time:           " + texts.gpsTime,
      "GPS Latitude:       " + texts.gpsLatitude,   "GPS Longitude:      " + texts.gpsLongitude,
      "Firmware:           " + texts.firmware,
  };
}

std::string BuildFileInfoText(const FileInfoTexts& texts) {
  std::string text = "\r\n";
  // Path and metadata may hold any bytes: the file gets valid UTF-8 text only.
  for (const auto& line : FileInfoLines(texts)) text += PrintableText(line) + "\r\n";
  text += "\r\n";
  return text;
}

// Only the last extension goes: a base name "a.b.WAV" gives "a.b.txt", and one without a dot just
// gains ".txt".
std::string SuggestInfoTextName(const std::string& path) {
  std::string name = SuggestionBaseName(path);
  auto dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return name + ".txt";
}

std::string SaveFileInfoText(const std::string& target, const FileInfoTexts& texts,
                             bool replaceExisting) {
  // The text never takes the place of the recording it describes.
  if (!SameFile(target, texts.path) &&
      WriteWholeFile(target, BuildFileInfoText(texts), replaceExisting))
    return {};
  return "Unable to create file '" + target + "'!";
}

}  // namespace tk6200
