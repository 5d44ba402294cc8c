// The card check on whatever a card holds: it never fails to judge, its last line says
// the verdict, and its JSON is one object whose strings are all closed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "card/check/CardReadiness.h"
#include "support/CardImage.h"
#include "support/FuzzCheck.h"
#include "support/SparseDevice.h"

using namespace tk6200;

namespace {

// Whether the text is one JSON object as far as nesting and strings go.
bool BalancedObject(const std::string& json) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < json.size(); ++i) {
    char c = json[i];
    if (inString) {
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"')
      inString = true;
    else if (c == '{' || c == '[')
      ++depth;
    else if (c == '}' || c == ']') {
      if (--depth < 0) return false;
      if (depth == 0 && i + 1 != json.size()) return false;
    }
  }
  return depth == 0 && !inString && !json.empty() && json.front() == '{';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The card regions the input holds (see CardImage.h), with a boot sector made sane
  // enough that the FAT, the root and the profile file are reached.
  static fuzz::SparseDevice volume;
  if (!fuzz::LoadCardImage(volume, data, size, true)) return 0;
  const auto device = volume.Open();
  const CardReadiness card = CheckCardReadiness(*device);
  const std::string report = ReadinessReport(card);
  const std::string verdict =
      card.ready ? "Ready for the recorder\n" : "Not ready: " + card.reason + "\n";
  FUZZ_CHECK(report.size() >= verdict.size() &&
                 report.compare(report.size() - verdict.size(), verdict.size(), verdict) == 0,
             "the report ends with the verdict");
  FUZZ_CHECK(card.ready == card.reason.empty(), "a card not ready has a reason");
  FUZZ_CHECK(!card.ready || (card.fat32 && card.profile.present && !card.profile.names.empty()),
             "a ready card has FAT32 and profiles");
  FUZZ_CHECK(BalancedObject(ReadinessJson(card, "card")), "the JSON is one object");
  return 0;
}
