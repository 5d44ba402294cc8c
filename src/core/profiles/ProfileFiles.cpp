/*
 * Reads and writes profile records as files of fixed-size records placed one after another. A
 * collection is read whole and decoded record by record; a single profile is the first record of
 * its file, whatever follows it. Content to be written is first built completely in memory, then
 * handed to WriteWholeFile, which replaces the target in one step. Results reach the caller as
 * message text, where an empty string means success.
 */
#include "profiles/ProfileFiles.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/AtomicFileWriter.h"
#include "platform/RegularFileReader.h"

namespace tk6200 {
namespace {

// Replaces the whole file at once, so that a failed write leaves the old content.
std::string WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (path.empty()) return CannotWriteMessage(path);
  const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (WriteFileAtomically(path, content) != 0) return CannotWriteMessage(path);
  return {};
}

}  // namespace

bool IsSingleProfileLength(uint64_t size) {
  // Any whole number of records passes, so a collection file can also be read as a single profile.
  return size != 0 && size % kProfileRecSize == 0;
}

std::optional<ProfileRec> ParseSingleProfile(std::span<const uint8_t> bytes) {
  if (!IsSingleProfileLength(bytes.size())) return std::nullopt;
  return FromBytes(bytes.data());
}

std::vector<uint8_t> ProfileFileBytes(std::span<const ProfileRec> records) {
  std::vector<uint8_t> bytes;
  bytes.reserve(records.size() * kProfileRecSize);
  for (const ProfileRec& record : records) {
    const ProfileBytes one = ToBytes(record);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

std::string WrongFormatMessage(const std::string& path) {
  return "Unable to read file " + path + " - wrong format!";
}

std::string CannotReadMessage(const std::string& path) {
  return "Can not read file " + path + " !";
}

std::string CannotWriteMessage(const std::string& path) {
  return "Can not write to file " + path + " !";
}

ProfileCollectionData ReadProfileCollection(const std::string& path) {
  ProfileCollectionData data;
  RegularFileReader file;
  if (const int error = file.Open(path); error == ENOENT) {
    return data;
  } else if (error != 0) {
    // It exists but cannot be used: saving must not replace it unasked.
    data.message = CannotReadMessage(path);
    return data;
  }
  // Set before the content is read, because a file of wrong format still counts as existing; a
  // read error below takes both settings back.
  data.fileName = path;
  data.isNew = false;

  std::vector<uint8_t> bytes;
  const int error = file.ReadAll(bytes, kMaxProfiles * kProfileRecSize);
  // EFBIG, a file longer than the largest collection, is kept out of this branch: it is reported
  // as wrong format and the file keeps its name.
  if (error != 0 && error != EFBIG) {
    data.fileName.clear();
    data.isNew = true;
    data.message = CannotReadMessage(path);
    return data;
  }
  // With EFBIG the decoder is not run, and on a bad length it returns false with the list cleared,
  // so no records come with this message.
  if (error == EFBIG || !DecodeProfileCollection(bytes, data.records)) {
    data.message = WrongFormatMessage(path);
    return data;
  }
  return data;
}

// Empty input is a valid collection of no records. Skipped records close up, so an index in the
// result can differ from the position in the file: if the first of three records is skipped, the
// second becomes index 0.
bool DecodeProfileCollection(std::span<const uint8_t> bytes, std::vector<ProfileRec>& records) {
  records.clear();
  if (bytes.size() % kProfileRecSize != 0 || bytes.size() > kMaxProfiles * kProfileRecSize)
    return false;
  for (std::size_t offset = 0; offset < bytes.size(); offset += kProfileRecSize) {
    // A record without a name is not a profile.
    if (bytes[offset] == 0) continue;
    records.push_back(FromBytes(bytes.data() + offset));
  }
  return true;
}

// Stricter than decoding: empty input and any record made up entirely of 0xFF bytes are refused.
// Records whose first byte is zero are still accepted. The decoded list is dropped, as only the
// verdict on the length is needed.
bool IsWellFormedCollection(std::span<const uint8_t> bytes) {
  std::vector<ProfileRec> records;
  if (bytes.empty() || !DecodeProfileCollection(bytes, records)) return false;
  for (std::size_t offset = 0; offset < bytes.size(); offset += kProfileRecSize) {
    // Stays within bounds because the decoder has accepted only whole multiples of the record
    // size.
    const auto record = bytes.subspan(offset, kProfileRecSize);
    if (std::all_of(record.begin(), record.end(), [](uint8_t b) { return b == 0xFF; }))
      return false;
  }
  return true;
}

std::string WriteProfileCollection(const std::string& path, std::span<const ProfileRec> records) {
  return WriteWholeFile(path, ProfileFileBytes(records));
}

// The caller's record is assigned after all its bytes have arrived, so a failure leaves it
// untouched.
std::string ReadSingleProfile(const std::string& path, ProfileRec& record) {
  RegularFileReader file;
  if (file.Open(path) != 0) return CannotReadMessage(path);
  if (!IsSingleProfileLength(file.Size())) return WrongFormatMessage(path);
  ProfileBytes bytes;
  std::size_t done = 0;
  // pread may return fewer bytes than asked for, so the loop continues at done until one record is
  // filled.
  while (done < bytes.size()) {
    const ssize_t n =
        ::pread(file.Fd(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    // A call interrupted by a signal is repeated at the same offset.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return CannotReadMessage(path);
    // The file ended early although its size was accepted above, for instance because it was
    // shortened in between.
    if (n == 0) return WrongFormatMessage(path);
    done += static_cast<std::size_t>(n);
  }
  record = FromBytes(bytes.data());
  return {};
}

std::string WriteSingleProfile(const std::string& path, const ProfileRec& record) {
  return WriteWholeFile(path, ProfileFileBytes(std::span<const ProfileRec>(&record, 1)));
}

// Needs an existing file with at least one full record. Any failure, also in reading, gives the
// write message and leaves the file as it was.
std::string ReplaceSingleProfile(const std::string& path, const ProfileRec& record) {
  // A single-profile file is read for its first record only; the ones after it stay.
  constexpr std::size_t kLargestKept = 1u << 20;
  std::vector<uint8_t> bytes;
  {
    // Closed before the new file takes its place: Windows renames over no open file.
    RegularFileReader file;
    if (file.Open(path) != 0 || file.ReadAll(bytes, kLargestKept) != 0 ||
        bytes.size() < kProfileRecSize)
      return CannotWriteMessage(path);
  }
  const ProfileBytes first = ToBytes(record);
  // Overwrites exactly one record's length; the bytes behind it are written back unchanged.
  std::copy(first.begin(), first.end(), bytes.begin());
  return WriteWholeFile(path, bytes);
}

}  // namespace tk6200
