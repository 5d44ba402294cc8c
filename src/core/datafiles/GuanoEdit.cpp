/*
 * Rewrites a WAV file with changed GUANO fields. EditGuanoFields lists the chunks, parses the body
 * of an existing "guan" chunk and lets EditedFields work out the new fields. The full new length
 * is settled before any output, because the RIFF size stands at the front. Header and chunks then
 * go in their old order into an AtomicFileWriter, and Commit comes last, so every earlier failure
 * returns without it.
 */
#include "datafiles/GuanoEdit.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "datafiles/DataFileHeader.h"
#include "datafiles/FileIo.h"
#include "datafiles/RiffChunks.h"
#include "platform/AtomicFileWriter.h"
#include "platform/RegularFileReader.h"

namespace tk6200 {
namespace {

// A GUANO body larger than this is not text a person edits.
constexpr uint32_t kLargestGuanoBody = 1u << 20;

// pread may deliver less than asked, so the loop continues where it stopped; 0 means the file
// ended too early and counts as failure. The descriptor's own position is not used.
bool ReadExactly(int fd, uint64_t offset, uint8_t* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Copies `length` bytes from `offset` of the source to the end of the target.
bool CopyRange(int source, uint64_t offset, uint64_t length, int target) {
  // At most 1 MiB is held at a time, so 2.5 MiB take three rounds. A length of 0 gives an empty
  // buffer, but then the loop does not run.
  std::vector<uint8_t> buffer(std::min<uint64_t>(length, 1u << 20));
  while (length > 0) {
    const std::size_t piece = static_cast<std::size_t>(std::min<uint64_t>(length, buffer.size()));
    if (!ReadExactly(source, offset, buffer.data(), piece) ||
        !WriteAll(target, buffer.data(), piece))
      return false;
    offset += piece;
    length -= piece;
  }
  return true;
}

GuanoEditResult Failed(const std::string& path, const std::string& why) {
  return {false, "File '" + path + "' " + why + "!"};
}

}  // namespace

GuanoFields EditedFields(GuanoFields fields, const GuanoFields& set,
                         const std::vector<std::string>& remove) {
  // Setting comes before removing, so a key named in both is gone afterwards.
  fields = MergeGuanoFields(std::move(fields), set);
  std::erase_if(fields, [&](const GuanoField& field) {
    return field.key == "GUANO|Version" ||
           std::find(remove.begin(), remove.end(), field.key) != remove.end();
  });
  // The version leads, whatever the chunk held before: this program writes 1.0.
  fields.insert(fields.begin(), {"GUANO|Version", "1.0"});
  return fields;
}

GuanoEditResult EditGuanoFields(const std::string& path, const GuanoFields& set,
                                const std::vector<std::string>& remove) {
  // Held in an optional so that the source can be closed before the end of the function.
  std::optional<RegularFileReader> in(std::in_place);
  if (in->Open(path) != 0) return {false, "Unable to read file '" + path + "'!"};
  const int fd = in->Fd();
  std::string why;
  const auto chunks =
      WalkRiffChunks([fd](uint64_t offset, uint8_t* out,
                          std::size_t size) { return ReadExactly(fd, offset, out, size); },
                     in->Size(), &why);
  if (!chunks) return Failed(path, why);

  const auto guan = std::find_if(chunks->begin(), chunks->end(),
                                 [](const RiffChunk& c) { return c.id == kGuanoChunkId; });
  // Points into `chunks` and is compared by address below, so the list must not change from here
  // on. Only the first "guan" chunk is replaced; a further one is copied like any other chunk.
  const RiffChunk* const edited = guan != chunks->end() ? &*guan : nullptr;
  GuanoFields fields;
  if (edited != nullptr) {
    if (guan->size > kLargestGuanoBody) return Failed(path, "has a GUANO chunk too large to edit");
    std::string body(guan->size, '\0');
    if (!ReadExactly(fd, guan->offset + 8, reinterpret_cast<uint8_t*>(body.data()), body.size()))
      return {false, "Unable to read file '" + path + "'!"};
    fields = ParseGuanoText(body);
  }
  const std::string chunk = GuanoChunk(EditedFields(std::move(fields), set, remove));

  // The new length: every chunk as it is, the GUANO chunk in its new size.
  uint64_t length = 12;
  for (const RiffChunk& c : *chunks) length += &c == edited ? chunk.size() : c.Extent();
  // A last chunk of odd size without its pad byte would put the appended chunk where readers do
  // not look: after 7 bytes of body they skip 8. One zero byte is then written in between.
  const bool padLast = edited == nullptr && !chunks->empty() && chunks->back().size % 2 != 0 &&
                       !chunks->back().padded;
  if (edited == nullptr) length += chunk.size() + (padLast ? 1 : 0);
  // The RIFF size leaves out the first 8 bytes of the file and has 32 bits. The length is at least
  // 12, so the subtraction cannot wrap.
  if (length - 8 > UINT32_MAX)
    return Failed(path, "would grow beyond the size a WAV file can have");

  AtomicFileWriter out(path);
  if (out.Open() != 0) return {false, "Unable to create file '" + path + "'!"};
  uint8_t head[12];
  const std::string writeMessage = "Error while writing file '" + path + "' !";
  if (!ReadExactly(fd, 0, head, sizeof head)) return {false, "Unable to read file '" + path + "'!"};
  WriteLe32(head + 4, static_cast<uint32_t>(length - 8));
  if (!WriteAll(out.Fd(), head, sizeof head)) return {false, writeMessage};
  for (const RiffChunk& c : *chunks) {
    const bool ok = &c == edited ? WriteAll(out.Fd(), chunk.data(), chunk.size())
                                 : CopyRange(fd, c.offset, c.Extent(), out.Fd());
    if (!ok) return {false, writeMessage};
  }
  if (edited == nullptr) {
    const std::string tail = (padLast ? std::string(1, '\0') : std::string()) + chunk;
    if (!WriteAll(out.Fd(), tail.data(), tail.size())) return {false, writeMessage};
  }
  // Windows renames nothing over a file that is still open: the source is closed first.
  in.reset();
  if (out.Commit() != 0) return {false, writeMessage};
  return {true, {}};
}

}  // namespace tk6200
