// Single-profile files: reading, and writing back what was read.
#include <cstddef>
#include <cstdint>

#include "profiles/ProfileFiles.h"
#include "support/FuzzCheck.h"
#include "support/MemoryFile.h"

using namespace tk6200;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static fuzz::MemoryFile file;
  static fuzz::MemoryFile written;
  file.Write(data, size);
  const ProfileRec untouched = DefaultProfile();
  ProfileRec record = untouched;
  const std::string message = ReadSingleProfile(file.Path(), record);
  const bool wellFormed = size > 0 && size % kProfileRecSize == 0;
  FUZZ_CHECK(message.empty() == wellFormed, "exactly a wrong length is refused");
  if (!wellFormed) {
    FUZZ_CHECK(record == untouched, "a refused file leaves the record alone");
    return 0;
  }
  FUZZ_CHECK(record == FromBytes(data), "the first 32 bytes are the record");

  FUZZ_CHECK(WriteSingleProfile(written.Path(), record).empty(), "the record writes");
  const auto bytes = written.Read();
  FUZZ_CHECK(bytes.size() == kProfileRecSize && FromBytes(bytes.data()) == record,
             "the file written holds exactly the record");
  ProfileRec again = untouched;
  FUZZ_CHECK(ReadSingleProfile(written.Path(), again).empty() && again == record,
             "what is written reads back the same");
  return 0;
}
