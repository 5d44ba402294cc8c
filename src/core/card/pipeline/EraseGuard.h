#pragma once

#include <optional>
#include <string>

#include "card/CardGuard.h"

namespace tk6200 {

// Before an operation that erases the card's files (format, "Transfer file", tidy): when
// the card holds files that no known archive lists, the question that says how many
// recordings and bytes would be lost (to be asked with No as its default). Nothing when
// nothing would be lost or the card cannot be walked (the operation's own checks speak
// then). The card is opened read only by the system's own opener: the look is no part of
// the operation's one session on the card.
std::optional<std::string> EraseRecordingsQuestion(const CardChoice& card);

}  // namespace tk6200
