/*
 * Keeps the profile records of one collection file in list order and edits them by index. Content
 * passes through ProfileFiles: OpenCollection and AddSaved bring records in, SaveFile and
 * SaveProfile write them out. Both ways of adding stop at kMaxProfiles. The file name and the new
 * flag are taken over from the read result along with the records.
 */
#include "profiles/ProfileCollection.h"

namespace tk6200 {

CollectionButtonStates CollectionButtons(std::size_t count, std::optional<std::size_t> selected) {
  CollectionButtonStates states;
  const bool hasSelection = selected.has_value() && *selected < count;
  states.edit = states.remove = states.save = hasSelection;
  states.addNew = states.addSaved = count < kMaxProfiles;
  return states;
}

// Replaces the old content even when the read fails: a missing or unreadable file leaves an empty,
// new collection without a name, while one of wrong format keeps its name and is not new.
std::string ProfileCollection::OpenCollection(const std::string& path) {
  ProfileCollectionData data = ReadProfileCollection(path);
  records_ = std::move(data.records);
  fileName_ = std::move(data.fileName);
  isNew_ = data.isNew;
  return data.message;
}

bool ProfileCollection::Add(const ProfileRec& record) {
  if (!CanAdd()) return false;
  records_.push_back(record);
  return true;
}

std::string ProfileCollection::AddSaved(const std::string& path) {
  if (!CanAdd()) return FullMessage();
  // Read into a local record, so a failed read leaves the list as it was.
  ProfileRec record{};
  std::string message = ReadSingleProfile(path, record);
  if (message.empty()) records_.push_back(record);
  return message;
}

bool ProfileCollection::Replace(std::size_t index, const ProfileRec& record) {
  if (index >= records_.size()) return false;
  records_[index] = record;
  return true;
}

bool ProfileCollection::Remove(std::size_t index) {
  if (index >= records_.size()) return false;
  records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

std::optional<std::size_t> ProfileCollection::FindByName(std::string_view name) const {
  for (std::size_t i = 0; i < records_.size(); ++i)
    if (ProfileName(records_[i]) == name) return i;
  return std::nullopt;
}

std::string ProfileCollection::SaveProfile(std::size_t index, const std::string& path) const {
  // Without a record at index nothing is written and the message is empty.
  if (index >= records_.size()) return {};
  return WriteSingleProfile(path, records_[index]);
}

std::string ProfileCollection::SaveFile() const {
  return WriteProfileCollection(fileName_, records_);
}

std::string ProfileCollection::FullMessage() {
  // The number is spelled out here and must change together with kMaxProfiles.
  return "A profile file holds at most 10 profiles!";
}

}  // namespace tk6200
