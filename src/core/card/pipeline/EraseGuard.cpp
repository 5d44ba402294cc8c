/*
 * Counts the card's files that no known archive lists and words the question about losing them,
 * which the plan of an erasing job puts before its own confirmation.
 */
#include "card/pipeline/EraseGuard.h"

#include <cstdio>

#include "card/offload/ArchiveRegistry.h"
#include "card/offload/OffloadSource.h"
#include "card/offload/UnarchivedFiles.h"

namespace tk6200 {
namespace {

// A megabyte is 1,048,576 bytes here: 1,572,864 gives "1.5 MB", while 1,048,575 is still written
// out as "1048575 bytes".
std::string BytesText(uint64_t bytes) {
  char text[32];
  if (bytes >= (1ull << 20))
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
  else
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  return text;
}

}  // namespace

std::optional<std::string> EraseRecordingsQuestion(const CardChoice& card) {
  std::string error;
  std::unique_ptr<OffloadSource> source = OpenCardSource(card.root, false, &error);
  if (!source) return std::nullopt;
  const UnarchivedFiles lost = CountUnarchived(*source, KnownArchives());
  source.reset();  // the card is let go before the operation opens it
  // The number of files decides, not their size, so a count with zero bytes still asks.
  if (lost.files == 0) return std::nullopt;
  return "The card holds " + std::to_string(lost.files) + " recordings (" +
                           BytesText(lost.bytes) +
                           ") that are in no offload archive. They would be erased.\n"
         "Erase them?";
}

}  // namespace tk6200
