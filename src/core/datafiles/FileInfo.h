#pragma once

#include <array>
#include <string>

namespace tk6200 {

// File dialog filters and defaults of the information dialog.
inline constexpr const char* kWaveFileFilter = "Wave Files (*.WAV)|*.WAV|All Files (*.*)|*.*||";
inline constexpr const char* kWaveDefaultExtension = "WAV";
inline constexpr const char* kInfoTextFilter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
inline constexpr const char* kInfoTextDefaultExtension = "txt";

// The seven texts the information dialog shows, in the order of the saved lines; the
// recorder's texts are decoded from Windows-1252 to UTF-8.
struct FileInfoTexts {
  std::string path;
  std::string recorderFileName;
  std::string recordingDate;  // display form
  std::string gpsTime;
  std::string gpsLatitude;
  std::string gpsLongitude;
  std::string firmware;
};

// Outcome of loading a file for the information dialog.
struct FileInfoLoad {
  bool ok = false;
  FileInfoTexts texts;  // filled when ok
  std::string message;  // the refusal text when not ok
};

// Loads a file under the strict rule: the seven texts, or the refusal message
// ("Unable to read file '...'!" or "File '...' has NOT the format of a TK6200 data file!").
FileInfoLoad LoadFileInfo(const std::string& path);

// The seven labelled lines ("File name:          %s" ...), without line ends.
std::array<std::string, 7> FileInfoLines(const FileInfoTexts& texts);

// The saved text: "\r\n", the seven lines each ending in "\r\n", then "\r\n".
std::string BuildFileInfoText(const FileInfoTexts& texts);

// Suggested save name: the file's name with its extension replaced by ".txt".
std::string SuggestInfoTextName(const std::string& path);

// Writes the information text to `target` (a new file renamed over an existing one only
// with replaceExisting); empty on success, else "Unable to create file '" + target + "'!",
// also when the target is the recording itself. A failure leaves an existing file as it was.
std::string SaveFileInfoText(const std::string& target, const FileInfoTexts& texts,
                             bool replaceExisting = true);

}  // namespace tk6200
