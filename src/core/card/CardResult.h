#pragma once

#include <string>
#include <system_error>

namespace tk6200 {

// What became of a piece of card work, one set for every card job: the refusal of a plan,
// the person's No, and how a run ended. Usable as a std::error_code.
enum class CardResult {
  kOk = 0,
  kDeclined,        // a question was answered No: nothing was written
  kNoCardSelected,  // the selector is empty
  kNotACard,        // a system disk, a partition table or a path that is no card
  kNoAccess,        // the card cannot be opened for writing
  kNotFat32,        // the job needs FAT32 and the card holds something else
  kBadInput,        // the file to put on the card is not what it claims to be
  kCardChanged,     // the card is no longer the one the job was planned for
  kFormatFailed,
  kClearFailed,
  kCopyFailed,
  kFirmwareFailed,
  kReadBackFailed,  // the card does not give back what was written
};

const std::error_category& CardResultCategory();
std::error_code make_error_code(CardResult result);

// The result's own text ("Format failed!", "No device selected!"); a message shown to the
// person may add the reason and what to do after it.
std::string CardResultText(CardResult result);

// A result and the message that tells it to the person (empty when nothing is shown).
struct CardOutcome {
  CardResult result = CardResult::kOk;
  std::string message;
  bool Succeeded() const { return result == CardResult::kOk; }
};

}  // namespace tk6200

template <>
struct std::is_error_code_enum<tk6200::CardResult> : std::true_type {};
