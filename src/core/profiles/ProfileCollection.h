#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/ProfileFiles.h"
#include "profiles/ProfileRec.h"

namespace tk6200 {

// Which buttons of the collection dialog are enabled.
struct CollectionButtonStates {
  bool addNew = false;
  bool addSaved = false;
  bool edit = false;
  bool remove = false;  // "Delete"
  bool save = false;    // "Save" of the selected profile
  bool operator==(const CollectionButtonStates&) const = default;
};

// The button rule: Edit, Delete and Save need a selected line; the two adds need room.
CollectionButtonStates CollectionButtons(std::size_t count, std::optional<std::size_t> selected);

// The profiles of one collection file while they are being put together: at most ten
// records in list order, the file name they are saved under and whether there is a file
// yet. Used by the collection dialog and the command line alike.
class ProfileCollection {
 public:
  // A new, empty collection with no file name.
  ProfileCollection() = default;

  // Fills the collection from a file through ReadProfileCollection; returns its message.
  std::string OpenCollection(const std::string& path);

  const std::vector<ProfileRec>& Profiles() const { return records_; }
  std::size_t Count() const { return records_.size(); }
  const std::string& FileName() const { return fileName_; }
  // True while the collection has no file: "Save file" must ask for a name first.
  bool IsNew() const { return isNew_; }
  // Room for one more profile (fewer than ten).
  bool CanAdd() const { return records_.size() < kMaxProfiles; }

  // Appends a record ("Add new" after the editor said OK); false when ten are held.
  bool Add(const ProfileRec& record);
  // "Add saved": reads a single-profile file and appends its record, even with an empty
  // name; returns the read message, or FullMessage() when ten are held.
  std::string AddSaved(const std::string& path);
  // "Edit": replaces the record at index; false when there is none.
  bool Replace(std::size_t index, const ProfileRec& record);
  // "Delete": removes the record at index, the later ones move up; false when none.
  bool Remove(std::size_t index);
  // The index of the first profile with exactly this name.
  std::optional<std::size_t> FindByName(std::string_view name) const;

  // "Save": writes the record at index as a single-profile file; returns the message.
  std::string SaveProfile(std::size_t index, const std::string& path) const;
  // "Save file" step 1: the name the user chose becomes the file name.
  void SetFileName(const std::string& path) { fileName_ = path; }
  // "Save file": writes all records to the file name; returns the message.
  std::string SaveFile() const;

  // The refusal of an add to a full collection.
  static std::string FullMessage();

 private:
  std::vector<ProfileRec> records_;
  std::string fileName_;
  bool isNew_ = true;
};

}  // namespace tk6200
