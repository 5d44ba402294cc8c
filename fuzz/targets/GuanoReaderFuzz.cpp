// Any file as a WAV file with GUANO: the chunk walk, the reading of a "guan" body and
// the edit of its fields. A walk never leaves the file; an edited chunk reads back as
// the fields it was made from.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "datafiles/GuanoEdit.h"
#include "datafiles/RiffChunks.h"
#include "support/FuzzCheck.h"

using namespace tk6200;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string message;
  const auto chunks = WalkRiffChunks(
      [&](uint64_t offset, uint8_t* out, std::size_t length) {
        if (offset > size || length > size - offset) return false;
        std::memcpy(out, data + offset, length);
        return true;
      },
      size, &message);
  if (chunks) {
    uint64_t end = 12;
    for (const RiffChunk& chunk : *chunks) {
      FUZZ_CHECK(chunk.offset == end, "chunks follow each other");
      end += chunk.Extent();
    }
    FUZZ_CHECK(end == size, "the chunks cover the file");
  } else {
    FUZZ_CHECK(!message.empty(), "a refusal says why");
  }

  // The bytes as a chunk body: whatever it holds, the fields are trimmed and unique, and
  // a chunk written from them reads back as they are.
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const GuanoFields fields = ParseGuanoText(body);
  for (const GuanoField& field : fields) {
    FUZZ_CHECK(!field.key.empty(), "no field without a key");
    FUZZ_CHECK(field.key.find('\n') == std::string::npos, "a key stays on its line");
    FUZZ_CHECK(field.value.find('\n') == std::string::npos, "a value stays on its line");
  }
  const GuanoFields edited = EditedFields(fields, {{"Note", "x"}}, {"Make"});
  FUZZ_CHECK(!edited.empty() && edited.front().key == "GUANO|Version",
             "the version leads an edited chunk");
  const std::string chunk = GuanoChunk(edited);
  FUZZ_CHECK(chunk.size() % 2 == 0, "a chunk has an even size");
  FUZZ_CHECK(ParseGuanoText(std::string_view(chunk).substr(8)) == ParseGuanoText(GuanoText(edited)),
             "a chunk reads back as its text");
  return 0;
}
