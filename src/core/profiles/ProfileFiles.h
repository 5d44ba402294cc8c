#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// Reads a collection file (32-byte records, at most 10). An empty path or a missing file
// gives a new, empty collection without a message; a file that exists but cannot be read
// (no permission, not a regular file) gives a new, empty collection without a file name
// and "Can not read file <path> !", so that it is never saved over; a wrong length gives
// no records and "Unable to read file <path> - wrong format!".
ProfileCollectionData ReadProfileCollection(const std::string& path);
// The records of a collection's bytes (PROFILE.INI read from a card), decoded as the file
// reader does; false for a length that is not a multiple of 32 or above ten records.
bool DecodeProfileCollection(std::span<const uint8_t> bytes, std::vector<ProfileRec>& records);
// Whether the bytes are a collection the recorder can take: they decode, and no record is
// erased storage (all 0xFF). The card check and every transfer judge PROFILE.INI so.
bool IsWellFormedCollection(std::span<const uint8_t> bytes);

// Writes the records, 32 bytes each, as a new file renamed over the old one when
// complete; on any failure "Can not write to file <path> !" with the old file unchanged,
// else "".
std::string WriteProfileCollection(const std::string& path, std::span<const ProfileRec> records);

// Reads the first record of a single-profile file into record (left untouched on
// failure): "Can not read file <path> !" when it cannot be opened or is not a regular
// file, "Unable to read file
// <path> - wrong format!" when its length is 0 or not a multiple of 32, else "".
std::string ReadSingleProfile(const std::string& path, ProfileRec& record);

// Writes the record's 32 bytes the same way as a collection; on any failure
// "Can not write to file <path> !", else "".
std::string WriteSingleProfile(const std::string& path, const ProfileRec& record);

// Replaces the first record of a single-profile file and keeps any records after it, as
// a new file renamed over the old one; on any failure "Can not write to file <path> !"
// (the old file unchanged), else "".
std::string ReplaceSingleProfile(const std::string& path, const ProfileRec& record);

// The first record of a single-profile file's bytes; nullopt for a wrong length (0, or
// not a multiple of 32).
std::optional<ProfileRec> ParseSingleProfile(std::span<const uint8_t> bytes);
bool IsSingleProfileLength(uint64_t size);

// The bytes of a collection or single-profile file: the records, 32 bytes each.
std::vector<uint8_t> ProfileFileBytes(std::span<const ProfileRec> records);

// The messages, as the operations give them.
std::string WrongFormatMessage(const std::string& path);
std::string CannotReadMessage(const std::string& path);
std::string CannotWriteMessage(const std::string& path);

}  // namespace tk6200
