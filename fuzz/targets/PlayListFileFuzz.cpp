// Play list files: reading, and writing back what was read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "playlist/PlayList.h"
#include "playlist/PlayListFile.h"
#include "support/FuzzCheck.h"
#include "support/MemoryFile.h"

using namespace tk6200;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static fuzz::MemoryFile file;
  static fuzz::MemoryFile written;
  file.Write(data, size);
  const PlayListData read = ReadPlayListFile(file.Path());
  FUZZ_CHECK(!read.isNew && read.fileName == file.Path(), "an existing file is no new play list");
  const bool wellFormed = size <= kPlayListMaxFileBytes && size % kPlayListEntrySize == 0;
  FUZZ_CHECK(read.message.empty() == wellFormed, "exactly a wrong length is refused");
  if (!wellFormed) {
    FUZZ_CHECK(read.names.empty(), "a refused file gives no names");
    return 0;
  }

  std::vector<std::string> expected;
  for (std::size_t at = 0; at < size; at += kPlayListEntrySize) {
    const char* entry = reinterpret_cast<const char*>(data) + at;
    if (entry[0] != '\0')
      expected.emplace_back(entry, std::find(entry, entry + kPlayListEntrySize, '\0'));
  }
  FUZZ_CHECK(read.names == expected, "every named entry is read, in file order");

  FUZZ_CHECK(WritePlayListFile(written.Path(), read.names).empty(), "what was read writes");
  FUZZ_CHECK(written.Read().size() == read.names.size() * kPlayListEntrySize,
             "16 bytes per name written");
  FUZZ_CHECK(ReadPlayListFile(written.Path()).names == read.names,
             "what is written reads back the same");

  // The same through the play list the dialog and the command line hold.
  PlayList list;
  FUZZ_CHECK(list.OpenPlayList(file.Path()).empty(), "the play list opens");
  list.SetFileName(written.Path());
  FUZZ_CHECK(list.SaveFile().empty(), "the play list saves");
  FUZZ_CHECK(ReadPlayListFile(written.Path()).names == expected,
             "a saved play list reads back the same");
  return 0;
}
