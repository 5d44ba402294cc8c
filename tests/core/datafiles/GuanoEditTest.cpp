// Editing the GUANO fields of existing files: every other chunk, its pad byte and the
// samples stay byte for byte, whatever the file holds around them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/datafiles/RecordingFixture.h"
#include "datafiles/GuanoEdit.h"
#include "datafiles/RiffChunks.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

using Bytes = std::vector<uint8_t>;

// Adds the characters without a terminating zero or padding; chunk sizes and pad bytes are left to
// the callers.
void Append(Bytes& bytes, const std::string& text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
}

// A chunk with its pad byte (a pad byte that is not zero shows that it is kept as found).
Bytes Chunk(const char* id, const std::string& body, uint8_t pad = 0) {
  Bytes chunk(id, id + 4);
  chunk.resize(8);
  // The size field counts the body alone, without the 8-byte header and the pad byte: "abc" gives
  // a size of 3 in a chunk of 12 bytes.
  test::PutLe32(chunk, 4, static_cast<uint32_t>(body.size()));
  Append(chunk, body);
  if (body.size() % 2 != 0) chunk.push_back(pad);
  return chunk;
}

Bytes Riff(const std::vector<Bytes>& chunks) {
  Bytes file;
  Append(file, "RIFF____WAVE");
  for (const Bytes& chunk : chunks) file.insert(file.end(), chunk.begin(), chunk.end());
  // The four placeholder characters can be replaced only once all chunks are in, since the RIFF
  // size is the file length less the first 8 bytes.
  test::PutLe32(file, 4, static_cast<uint32_t>(file.size() - 8));
  return file;
}

// The 16 bytes of the format chunk's body. They start at 20, after the 12-byte RIFF header and the
// chunk's own 8-byte header, which Chunk adds again.
std::string Format() {
  Bytes h = test::MakeWaveHeader(0, 0);
  return std::string(h.begin() + 20, h.begin() + 36);
}

std::string Samples(size_t count) {
  Bytes s = test::MakeSamples(count);
  return std::string(s.begin(), s.end());
}

// Walks the file from memory through the same callback interface as a file reader would use.
// EXPECT is used because ASSERT needs a void function; on failure the caller gets an empty list.
std::vector<RiffChunk> ChunksOf(const Bytes& file) {
  std::string message;
  auto chunks = WalkRiffChunks(
      [&](uint64_t offset, uint8_t* out, size_t size) {
        // Refusing a read beyond the end keeps the copy inside the buffer, and tells the walker
        // that the bytes are not there.
        if (offset + size > file.size()) return false;
        std::memcpy(out, file.data() + offset, size);
        return true;
      },
      file.size(), &message);
  EXPECT_TRUE(chunks.has_value()) << message;
  return chunks.value_or(std::vector<RiffChunk>{});
}

Bytes BytesOf(const Bytes& file, const RiffChunk& chunk) {
  return Bytes(file.begin() + static_cast<std::ptrdiff_t>(chunk.offset),
               file.begin() + static_cast<std::ptrdiff_t>(chunk.offset + chunk.Extent()));
}

TEST(GuanoEdit, EveryOtherChunkStaysByteForByte) {
  const Bytes list = Chunk("LIST", "INFOINAM\x05\0\0\0night\x01", 0x7A);  // odd, odd pad
  const Bytes data = Chunk("data", Samples(1001), 0x55);                  // odd sample bytes
  // The text has 19 + 12 + 10 = 41 characters, so this chunk too begins with an odd size and a pad
  // byte.
  const Bytes guan = Chunk("guan", "GUANO|Version: 1.0\nMake: Other\nNote: old\n", ' ');
  const Bytes tail = Chunk("xtra", "abc");
  struct Case {
    const char* name;
    std::vector<Bytes> chunks;
  } cases[] = {
      {"guan between LIST and data", {Chunk("fmt ", Format()), list, guan, data, tail}},
      {"guan last", {Chunk("fmt ", Format()), data, list, guan}},
      {"no guan: added at the end", {Chunk("fmt ", Format()), list, data}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = dir.File("a.wav");
    const Bytes before = Riff(c.chunks);
    test::WriteBytes(path, before);
    // One new key, one changed key and one key to remove. In the file without a GUANO chunk there
    // is no "Make" to remove, and the edit must succeed all the same.
    GuanoEditResult result =
        EditGuanoFields(path, {{"NABat|Site Name", "Pond 4"}, {"Note", "new"}}, {"Make"});
    ASSERT_TRUE(result.ok) << result.message;
    const Bytes after = test::ReadBytes(path);
    // The RIFF size has to follow the new file length, whether the chunk grew or was added.
    EXPECT_EQ(test::GetLe32(after, 4), after.size() - 8);
    const auto old = ChunksOf(before);
    const auto now = ChunksOf(after);
    // An equal number of chunks means that the existing GUANO chunk was rewritten; otherwise
    // exactly one must have been added.
    const bool hadGuano = old.size() == now.size();
    ASSERT_EQ(now.size(), old.size() + (hadGuano ? 0 : 1));
    // Chunks are compared by index, so the test also fails if the edit moves one, for example the
    // GUANO chunk from between LIST and data to the end.
    for (size_t i = 0; i < old.size(); ++i) {
      EXPECT_EQ(now[i].id, old[i].id);
      if (old[i].id != "guan") {
        EXPECT_EQ(BytesOf(after, now[i]), BytesOf(before, old[i])) << old[i].id;
      }
    }
    auto edited =
        std::find_if(now.begin(), now.end(), [](const RiffChunk& k) { return k.id == "guan"; });
    // The test must stop here when the chunk is missing, because the iterator is dereferenced
    // next.
    ASSERT_NE(edited, now.end());
    const Bytes body = BytesOf(after, *edited);
    const std::string text(body.begin() + 8, body.begin() + 8 + edited->size);
    // A changed key keeps its place, a new one comes last.
    const GuanoFields expected =
        hadGuano
            ? GuanoFields{{"GUANO|Version", "1.0"}, {"Note", "new"}, {"NABat|Site Name", "Pond 4"}}
            : GuanoFields{{"GUANO|Version", "1.0"}, {"NABat|Site Name", "Pond 4"}, {"Note", "new"}};
    EXPECT_EQ(ParseGuanoText(text), expected);
    // An even size means that any padding of the text is counted inside the chunk, so no separate
    // pad byte has to follow it.
    EXPECT_EQ(edited->size % 2, 0u);
  }
}

TEST(GuanoEdit, DamagedOrForeignFilesAreLeftAsTheyWere) {
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
      {"chunk past the end",
       [] {
         Bytes b = Riff({Chunk("fmt ", Format()), Chunk("data", Samples(100))});
         // The size fields still promise all 100 sample bytes, so the data chunk now reaches 10
         // bytes beyond the end of the file.
         b.resize(b.size() - 10);
         return b;
       }()},
      {"half a chunk header at the end",
       [] {
         Bytes b = Riff({Chunk("fmt ", Format())});
         // Three bytes cannot hold an 8-byte chunk header, and appending a chunk behind them would
         // put it where no reader looks for it.
         Append(b, "dat");
         return b;
       }()},
      {"empty", Bytes{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = dir.File("a.wav");
    test::WriteBytes(path, c.file);
    GuanoEditResult result = EditGuanoFields(path, {{"Note", "x"}}, {});
    EXPECT_FALSE(result.ok);
    // The message has to name the file, since a caller may be editing several.
    EXPECT_NE(result.message.find("a.wav"), std::string::npos) << result.message;
    EXPECT_EQ(test::ReadBytes(path), c.file);
  }
  test::TempDir dir;
  EXPECT_FALSE(EditGuanoFields(dir.File("missing.wav"), {{"Note", "x"}}, {}).ok);
  EXPECT_FALSE(EditGuanoFields(dir.Path().string(), {{"Note", "x"}}, {}).ok);
}

// The file is 12 + 24 + 11 = 47 bytes long. Chunks start at even offsets, so the edit writes a
// zero at 47 and the new chunk at 48.
TEST(GuanoEdit, AnOddLastChunkWithoutItsPadByteGetsOneBeforeTheNewChunk) {
  test::TempDir dir;
  const std::string path = dir.File("a.wav");
  Bytes file = Riff({Chunk("fmt ", Format()), Chunk("data", Samples(3))});
  file.pop_back();  // the pad byte a writer left out
  // The RIFF size is set to the shortened length, so the missing pad byte is the one irregularity
  // of the file.
  test::PutLe32(file, 4, static_cast<uint32_t>(file.size() - 8));
  test::WriteBytes(path, file);
  ASSERT_TRUE(EditGuanoFields(path, {{"Note", "x"}}, {}).ok);
  const Bytes after = test::ReadBytes(path);
  // The comparison starts at 12 because the RIFF size at offset 4 changes when the chunk is added.
  EXPECT_TRUE(std::equal(file.begin() + 12, file.end(), after.begin() + 12));
  EXPECT_EQ(after[file.size()], 0);
  EXPECT_EQ(std::string(after.begin() + static_cast<std::ptrdiff_t>(file.size()) + 1,
                        after.begin() + static_cast<std::ptrdiff_t>(file.size()) + 5),
            "guan");
}

}  // namespace
}  // namespace tk6200
