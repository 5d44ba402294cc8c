/*
 * Turns a kind of card pause into milliseconds and sleeps that long, or hands the number to an
 * installed hook instead. The on/off switch acts only on what CardPauseMs returns, so a direct
 * PauseMs call still waits.
 */
#include "app/Pause.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "app/OperationLog.h"

namespace tk6200 {
namespace {
// Built on first use, so the order of static initialisation does not matter.
PauseHook& CurrentHook() {
  static PauseHook hook;
  return hook;
}

std::atomic<bool> cardPausesEnabled{true};
}  // namespace

void PauseMs(int milliseconds) {
  // The hook also receives zero and negative lengths, which the sleep skips.
  if (CurrentHook()) {
    CurrentHook()(milliseconds);
    return;
  }
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

PauseHook SetPauseHook(PauseHook hook) {
  return std::exchange(CurrentHook(), std::move(hook));
}

int CardPauseMs(CardPause pause) {
  if (!cardPausesEnabled) return 0;
  switch (pause) {
    case CardPause::kOpen:
      return EnvIntOrDefault("TK6200_OPEN_SLEEP", 1000);
    case CardPause::kFormat:
      return EnvIntOrDefault("TK6200_FORMAT_SLEEP", 4000);
    case CardPause::kClean:
      return EnvIntOrDefault("TK6200_CLEAN_SLEEP", 2000);
    case CardPause::kFlush:
      return EnvIntOrDefault("TK6200_FLUSH_SLEEP", 400);
  }
  return 0;
}

void SetCardPausesEnabled(bool enabled) {
  cardPausesEnabled = enabled;
}

}  // namespace tk6200
