// Profile collection files (and PROFILE.INI, their copy on the card): reading, and
// writing back what was read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "profiles/ProfileCollection.h"
#include "profiles/ProfileFiles.h"
#include "support/FuzzCheck.h"
#include "support/MemoryFile.h"

using namespace tk6200;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static fuzz::MemoryFile file;
  static fuzz::MemoryFile written;
  file.Write(data, size);
  const ProfileCollectionData read = ReadProfileCollection(file.Path());
  FUZZ_CHECK(!read.isNew && read.fileName == file.Path(), "an existing file is no new collection");
  const bool wellFormed = size <= kMaxProfiles * kProfileRecSize && size % kProfileRecSize == 0;
  FUZZ_CHECK(read.message.empty() == wellFormed, "exactly a wrong length is refused");
  if (!wellFormed) {
    FUZZ_CHECK(read.records.empty(), "a refused file gives no records");
    return 0;
  }

  std::vector<ProfileRec> named;
  for (std::size_t at = 0; at < size; at += kProfileRecSize)
    if (data[at] != 0) named.push_back(FromBytes(data + at));
  FUZZ_CHECK(read.records == named, "the named records are read unchanged, in file order");

  FUZZ_CHECK(WriteProfileCollection(written.Path(), read.records).empty(), "the collection writes");
  FUZZ_CHECK(written.Read().size() == named.size() * kProfileRecSize,
             "32 bytes per record written");
  FUZZ_CHECK(ReadProfileCollection(written.Path()).records == read.records,
             "what is written reads back the same");

  // The same through the collection the dialog and the command line hold.
  ProfileCollection collection;
  FUZZ_CHECK(collection.OpenCollection(file.Path()).empty(), "the collection opens");
  collection.SetFileName(written.Path());
  FUZZ_CHECK(collection.SaveFile().empty(), "the collection saves");
  FUZZ_CHECK(ReadProfileCollection(written.Path()).records == named,
             "a saved collection reads back the same");
  return 0;
}
