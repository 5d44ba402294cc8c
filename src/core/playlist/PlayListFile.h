#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tk6200 {

inline constexpr std::size_t kPlayListEntrySize = 16;
// The longest name the editor adds: an entry keeps room for its zero byte.
inline constexpr std::size_t kPlayListNameMax = kPlayListEntrySize - 1;
// The largest file that is read back: 250 entries.
inline constexpr std::size_t kPlayListMaxFileBytes = 4000;

// What opening a play list file gives.
struct PlayListData {
  std::vector<std::string> names;  // in file order; entries starting with a zero skipped
  std::string fileName;            // always the path, also for a new play list
  bool isNew = true;               // no file yet: saving asks for a name first
  std::string message;             // empty when all went well
};

// Reads a play list as OpenPlayList does: an empty path or a missing file gives a new,
// empty play list without a message; a file that exists but cannot be read (no
// permission, not a regular file) gives a new, empty play list and
// "Can not read file <path> !"; a length above 4000 or not a multiple
// of 16 gives no names and "Unable to read file <path> - wrong format!". An entry with
// no zero byte gives a name of all 16 bytes.
PlayListData ReadPlayListFile(const std::string& path);
// The names of a play list's bytes (a list read from a card), decoded as the file reader
// does; false for a length above 4000 or not a multiple of 16.
bool DecodePlayList(std::span<const uint8_t> bytes, std::vector<std::string>& names);

// Writes one 16-byte entry per name (the name, then zero bytes) to a new file renamed
// over the old one when complete, so that a failure leaves the old file as it was. A name longer
// than 16 bytes is refused before anything is written, with TooLongNameMessage; any failure to
// open, write, flush or close gives "Can not write to file <path> !"; else "".
std::string WritePlayListFile(const std::string& path, std::span<const std::string> names);

// The bytes of a play list file: one 16-byte entry per name, the name then zero bytes;
// nullopt when a name is longer than 16 bytes.
std::optional<std::string> PlayListFileBytes(std::span<const std::string> names);

// Entries are Windows-1252 bytes, as the recorder reads them; this is their UTF-8 text.
std::string PlayListDisplayName(const std::string& entry);

// The refusal of a play list that exists but cannot be read.
std::string CannotReadPlayListMessage(const std::string& path);

// The refusal of a name that does not fit an entry with its zero byte.
std::string TooLongNameMessage(const std::string& name);

}  // namespace tk6200
