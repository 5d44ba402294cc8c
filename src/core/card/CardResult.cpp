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
  static const CardResultCategoryImpl category;
  return category;
}

std::error_code make_error_code(CardResult result) {
  return {static_cast<int>(result), CardResultCategory()};
}

std::string CardResultText(CardResult result) {
  switch (result) {
    case CardResult::Ok:
      return "Done.";
    case CardResult::Declined:
      return "Cancelled: nothing was written.";
    case CardResult::NoCardSelected:
      return kNoDeviceSelected;
    case CardResult::NotACard:
      return "This is no memory card: nothing was written.";
    case CardResult::NoAccess:
      return "The memory card cannot be opened for writing.";
    case CardResult::NotFat32:
      return kNotFat32Transfer;
    case CardResult::BadInput:
      return "The file is not what it claims to be: nothing was written.";
    case CardResult::CardChanged:
      return kCardChanged;
    case CardResult::FormatFailed:
      return kFormatFailed;
    case CardResult::ClearFailed:
      return kClearFailed;
    case CardResult::CopyFailed:
      return kCopyFailed;
    case CardResult::FirmwareFailed:
      return "Writing the firmware failed.";
    case CardResult::ReadBackFailed:
      return kReadBackFailed;
  }
  return "Unknown card result " + std::to_string(static_cast<int>(result)) + ".";
}

}  // namespace tk6200
