#pragma once

#include "app/UserInteraction.h"
#include "card/CardGuard.h"

namespace tk6200 {

// Before an operation that erases the card's files (format, "Transfer file", tidy): when
// the card holds files that no known archive lists, says how many recordings and bytes
// would be lost and asks (No by default). True when the operation may go on: nothing
// would be lost, the card cannot be walked (the operation's own checks speak then), or
// the person said Yes. The card is opened read only by the system's own opener: the look
// is no part of the operation's one session on the card.
bool MayEraseRecordings(const CardChoice& card, UserInteraction& ui);

}  // namespace tk6200
