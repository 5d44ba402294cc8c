#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "profiles/ProfileRec.h"

namespace tk6200 {

inline constexpr std::size_t kMaxProfiles = 10;

// What reading a collection file gives.
struct ProfileCollectionData {
  std::vector<ProfileRec> records;  // in file order; records with an empty name dropped
  std::string fileName;             // where the collection is to be saved; empty when new
  bool isNew = true;                // no file yet: saving asks for a name first
  std::string message;              // empty when all went well
};

// Reads a collection file (32-byte records, at most 10). An empty path or a file that
// cannot be opened gives a new, empty collection without a message; a wrong length gives
// no records and "Unable to read file <path> - wrong format!".
ProfileCollectionData ReadProfileCollection(const std::string& path);

// Creates or truncates the file and writes the records, 32 bytes each; on any failure
// (open, write, flush or close) "Can not write to file <path> !", else "".
std::string WriteProfileCollection(const std::string& path, std::span<const ProfileRec> records);

// Reads the first record of a single-profile file into record (left untouched on
// failure): "Can not read file <path> !" when it cannot be opened, "Unable to read file
// <path> - wrong format!" when its length is 0 or not a multiple of 32, else "".
std::string ReadSingleProfile(const std::string& path, ProfileRec& record);

// Creates or truncates the file and writes the record's 32 bytes; on any failure
// "Can not write to file <path> !", else "".
std::string WriteSingleProfile(const std::string& path, const ProfileRec& record);

// The messages, as the operations give them.
std::string WrongFormatMessage(const std::string& path);
std::string CannotReadMessage(const std::string& path);
std::string CannotWriteMessage(const std::string& path);

}  // namespace tk6200
