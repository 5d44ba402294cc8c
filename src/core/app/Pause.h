#pragma once

#include <functional>

namespace tk6200 {

// The pauses of the card operations: plain sleeps of the calling thread. Tests put a
// hook in their place so that they can see the pauses without waiting for them.
void PauseMs(int milliseconds);

using PauseHook = std::function<void(int milliseconds)>;
// Replaces the sleep; an empty hook restores it. Returns the previous hook.
PauseHook SetPauseHook(PauseHook hook);

// The four pauses of card work, each read from its environment variable in
// milliseconds (1 to 89999, else its default): the wait after a raw open
// (TK6200_OPEN_SLEEP, 1000), after a format (TK6200_FORMAT_SLEEP, 4000), after the clean
// stage (TK6200_CLEAN_SLEEP, 2000) and after a flush (TK6200_FLUSH_SLEEP, 400). They give
// the system and the card reader time to settle between steps.
enum class CardPause { kOpen, kFormat, kClean, kFlush };

// The length of a pause; 0 while card pauses are switched off.
int CardPauseMs(CardPause pause);

// Switches all card pauses off (or on again) for the rest of the run: for batches of
// cards on a reader that needs no settling time.
void SetCardPausesEnabled(bool enabled);

}  // namespace tk6200
