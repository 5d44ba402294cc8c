#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "datafiles/FileInfo.h"
#include "ui/UserInteraction.h"

namespace tk6200::ui {

// The read-only fields of the information dialog, in the order of the saved lines.
enum class InfoField : size_t {
  kPath,
  kRecorderFileName,
  kRecordingDate,
  kGpsTime,
  kGpsLatitude,
  kGpsLongitude,
  kFirmware,
};
inline constexpr size_t kInfoFieldCount = 7;
inline constexpr std::array<InfoField, kInfoFieldCount> kInfoFields{
    InfoField::kPath,    InfoField::kRecorderFileName, InfoField::kRecordingDate,
    InfoField::kGpsTime, InfoField::kGpsLatitude,      InfoField::kGpsLongitude,
    InfoField::kFirmware};

// The text of the recording a field shows.
std::string& InfoFieldText(FileInfoTexts& texts, InfoField field);
const std::string& InfoFieldText(const FileInfoTexts& texts, InfoField field);

// What the information dialog does, whichever toolkit shows it: reads the recording for
// its fields and saves what the fields show as a text file.
class FileInfoLogic {
 public:
  FileInfoLogic(std::string path, UserInteraction& ui);

  // Reads the recording; false when it is none, said in a box (the dialog then ends
  // before it shows).
  bool Load();
  // The texts read by Load, for the fields.
  const FileInfoTexts& Texts() const { return texts_; }
  const std::string& Text(InfoField field) const { return InfoFieldText(texts_, field); }

  // "Save": asks for a text file (the recording's name with ".txt") and writes the texts
  // the fields show there; a failure in a box, success in the status line. The dialog
  // stays open either way.
  void Save(const FileInfoTexts& shown);
  // The same with the texts read from the fields one by one.
  void Save(const std::function<std::string(InfoField)>& fieldText);

 private:
  std::string path_;
  UserInteraction& ui_;
  FileInfoTexts texts_;
};

}  // namespace tk6200::ui
