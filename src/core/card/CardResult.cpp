/*
 * Lets CardResult travel as a std::error_code and gives each result its text. make_error_code
 * stores the number with the shared category, whose message casts it back and asks CardResultText,
 * so both routes give the same words.
 */
#include "card/CardResult.h"

#include "card/CardGuard.h"
#include "card/operations/CardMessages.h"
#include "card/verify/WriteVerifier.h"

namespace tk6200 {
namespace {

class CardResultCategoryImpl : public std::error_category {
 public:
  const char* name() const noexcept override { return "tk6200.card"; }
  std::string message(int value) const override {
    return CardResultText(static_cast<CardResult>(value));
  }
};

}  // namespace

const std::error_category& CardResultCategory() {
  // Error codes compare their categories by address, so there must be a single object; a local
  // static is built on first use.
  static const CardResultCategoryImpl category;
  return category;
}

std::error_code make_error_code(CardResult result) {
  return {static_cast<int>(result), CardResultCategory()};
}

std::string CardResultText(CardResult result) {
  // There is no default case, so a compiler can warn about an enumerator left out. A number
  // outside the enum, such as 99 in a hand-built error code, reaches the last return: "Unknown
  // card result 99."
  switch (result) {
    case CardResult::kOk:
      return "Done.";
    case CardResult::kDeclined:
      return "Cancelled: nothing was written.";
    case CardResult::kNoCardSelected:
      return kNoDeviceSelected;
    case CardResult::kNotACard:
      return "This is no memory card: nothing was written.";
    case CardResult::kNoAccess:
      return "The memory card cannot be opened for writing.";
    case CardResult::kNotFat32:
      return kNotFat32Transfer;
    case CardResult::kBadInput:
      return "The file is not what it claims to be: nothing was written.";
    case CardResult::kCardChanged:
      return kCardChangedText;
    case CardResult::kFormatFailed:
      return kFormatFailedText;
    case CardResult::kClearFailed:
      return kClearFailedText;
    case CardResult::kCopyFailed:
      return kCopyFailedText;
    case CardResult::kFirmwareFailed:
      return "Writing the firmware failed.";
    case CardResult::kReadBackFailed:
      return kReadBackFailedText;
  }
  return "Unknown card result " + std::to_string(static_cast<int>(result)) + ".";
}

}  // namespace tk6200
