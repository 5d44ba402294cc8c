// The user's survey fields: a meta file and a single --meta argument. What is accepted
// can be written: checked fields, one line each, UTF-8, and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "datafiles/Guano.h"
#include "support/FuzzCheck.h"

using namespace tk6200;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string message;
  if (auto fields = ParseSurveyText(text, &message)) {
    for (const GuanoField& field : *fields)
      FUZZ_CHECK(CheckGuanoField(field).empty(), "every accepted field may be written");
    GuanoFields withVersion{{"GUANO|Version", "1.0"}};
    withVersion = MergeGuanoFields(withVersion, *fields);
    FUZZ_CHECK(ParseGuanoText(GuanoText(withVersion)) == withVersion,
               "accepted fields read back as they were");
  } else {
    FUZZ_CHECK(message.rfind("Line ", 0) == 0, "a refusal names its line");
  }
  message.clear();
  if (auto field = ParseGuanoFieldArgument(text, &message)) {
    FUZZ_CHECK(CheckGuanoField(*field).empty(), "an accepted argument may be written");
  } else {
    FUZZ_CHECK(!message.empty(), "a refusal says why");
  }
  return 0;
}
