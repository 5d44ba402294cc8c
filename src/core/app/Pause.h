#pragma once

#include <functional>

namespace tk6200 {

// The pauses of the card operations: plain sleeps of the calling thread. Tests put a
// hook in their place so that they can see the pauses without waiting for them.
void PauseMs(int milliseconds);

using PauseHook = std::function<void(int milliseconds)>;
// Replaces the sleep; an empty hook restores it. Returns the previous hook.
PauseHook SetPauseHook(PauseHook hook);

}  // namespace tk6200
