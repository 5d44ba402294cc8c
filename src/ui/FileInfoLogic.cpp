/*
 * Loads one recording's details into a set of texts and writes the texts a dialog shows to a file.
 * A table of member pointers links each InfoField to its string, so Load, the accessors and both
 * Save overloads share one field order.
 */
#include "ui/FileInfoLogic.h"

#include <utility>

namespace tk6200::ui {
namespace {

// Indexed by the enum's value: kGpsTime is 3 and picks the fourth entry. All members are strings,
// so a wrong order would still compile and swap the texts.
constexpr std::array<std::string FileInfoTexts::*, kInfoFieldCount> kMembers{
    &FileInfoTexts::path,    &FileInfoTexts::recorderFileName, &FileInfoTexts::recordingDate,
    &FileInfoTexts::gpsTime, &FileInfoTexts::gpsLatitude,      &FileInfoTexts::gpsLongitude,
    &FileInfoTexts::firmware};

}  // namespace

std::string& InfoFieldText(FileInfoTexts& texts, InfoField field) {
  return texts.*kMembers[static_cast<size_t>(field)];
}

const std::string& InfoFieldText(const FileInfoTexts& texts, InfoField field) {
  return texts.*kMembers[static_cast<size_t>(field)];
}

FileInfoLogic::FileInfoLogic(std::string path, UserInteraction& ui)
    : path_(std::move(path)), ui_(ui) {}

bool FileInfoLogic::Load() {
  FileInfoLoad load = LoadFileInfo(path_);
  if (!load.ok) {
    ui_.MessageBox(load.message);
    return false;
  }
  // Reached only on success; a failed load leaves the earlier texts in place.
  texts_ = std::move(load.texts);
  return true;
}

void FileInfoLogic::Save(const FileInfoTexts& shown) {
  auto chosen = ui_.ChooseFile(
      SaveFileRequest(kInfoTextDefaultExtension, kInfoTextFilter, SuggestInfoTextName(path_)));
  if (!chosen) return;
  if (std::string message = SaveFileInfoText(chosen->path, shown); !message.empty())
    ui_.MessageBox(message);
  else
    ui_.ShowStatus("Information saved to " + chosen->path);
}

void FileInfoLogic::Save(const std::function<std::string(InfoField)>& fieldText) {
  FileInfoTexts shown;
  for (InfoField field : kInfoFields) InfoFieldText(shown, field) = fieldText(field);
  Save(shown);
}

}  // namespace tk6200::ui
