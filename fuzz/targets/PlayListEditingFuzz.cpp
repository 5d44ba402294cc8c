// The play list editor's operations in any order, then the bytes "Save file" writes, read
// again: the buttons always match the list, and what is saved is what was shown.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "playlist/PlayList.h"
#include "playlist/PlayListFile.h"
#include "support/FuzzCheck.h"

using namespace tk6200;

namespace {

// A chosen file: any path a file dialog or the command line can give.
std::string ChosenPath(FuzzedDataProvider& input) {
  std::string path = input.ConsumeRandomLengthString(40);
  // A zero byte would end a path handed over as a C string, so no real choice can hold one; the
  // fuzzer's bytes can, and lose it here.
  std::erase(path, '\0');
  return path;
}

}  // namespace

// Each step draws a line index and one of four operations, and compares the outcome with the
// button states worked out before it. The list left after the last step is then encoded and
// decoded once.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  PlayList list;
  FUZZ_CHECK(list.IsNew() && list.Count() == 0, "a new play list is empty");
  for (int step = 0; step < 64 && input.remaining_bytes() > 0; ++step) {
    const std::size_t before = list.Count();
    // The range runs two places past the last line, so stale indexes are tried too: with 3 lines
    // it is 0 to 4, where 3 and 4 name no line. On an empty list both 0 and 1 are out of range.
    const std::size_t index = input.ConsumeIntegralInRange<std::size_t>(0, before + 1);
    // Taken before the switch, because the operation changes the list the buttons describe. An
    // index without a line counts as no selection.
    const auto buttons =
        PlayListButtons(before, index < before ? std::optional(index) : std::nullopt);
    switch (input.ConsumeIntegralInRange(0, 3)) {
      case 0: {
        const std::string message = list.Add(ChosenPath(input));
        // This holds both ways: an empty message needs exactly one more line, and a message rules
        // that out.
        FUZZ_CHECK(message.empty() == (list.Count() == before + 1),
                   "an add either adds or says why");
        if (message.empty())
          FUZZ_CHECK(!list.Lines().back().empty() && list.Lines().back().size() <= kPlayListNameMax,
                     "an added name fits an entry with its zero byte");
        break;
      }
      case 1:
        FUZZ_CHECK(list.Remove(index) == buttons.remove, "Delete works exactly when enabled");
        break;
      case 2: {
        const auto moved = list.MoveUp(index);
        FUZZ_CHECK(moved.has_value() == buttons.moveUp, "Move Up works exactly when enabled");
        // The result is the line's new index. Adding 1 to it, instead of taking 1 from the
        // unsigned index, cannot wrap around at 0.
        if (moved) FUZZ_CHECK(*moved + 1 == index, "Move Up moves one line up");
        break;
      }
      case 3: {
        const auto moved = list.MoveDown(index);
        FUZZ_CHECK(moved.has_value() == buttons.moveDown, "Move Down works exactly when enabled");
        if (moved) FUZZ_CHECK(*moved == index + 1, "Move Down moves one line down");
        break;
      }
    }
  }
  FUZZ_CHECK(list.Count() <= kMaxPlayListLines, "the editor never holds more than a file keeps");
  const auto saved = PlayListFileBytes(list.Lines());
  // This comes before the bytes are used, since saved is dereferenced below. A list that ends up
  // empty has to save as well.
  FUZZ_CHECK(saved.has_value(), "the play list saves");
  std::vector<std::string> read;
  FUZZ_CHECK(DecodePlayList(
                 std::span(reinterpret_cast<const uint8_t*>(saved->data()), saved->size()), read) &&
                 read == list.Lines(),
             "a saved play list reads back as the lines shown");
  return 0;
}
