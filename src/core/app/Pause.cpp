#include "app/Pause.h"

#include <chrono>
#include <thread>
#include <utility>

namespace tk6200 {
namespace {
PauseHook& CurrentHook() {
  static PauseHook hook;
  return hook;
}
}  // namespace

void PauseMs(int milliseconds) {
  if (CurrentHook()) {
    CurrentHook()(milliseconds);
    return;
  }
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

PauseHook SetPauseHook(PauseHook hook) {
  return std::exchange(CurrentHook(), std::move(hook));
}

}  // namespace tk6200
