#pragma once

#include <memory>
#include <string>

#include "platform/OpenCardDevice.h"

namespace tk6200 {

// One open of a card for a whole command of several steps (format, copy, clean stage):
// the card is opened read-write and locked once, at the first step that asks for it,
// and every step gets a handle lent from that open through Opener(). A lent handle
// forwards transfers, flushes, dismount and eject; its Lock reports how the one lock
// went, its Unlock and Close only end the loan. The card is flushed, unlocked and closed
// by Release or when the object goes.
class HeldCard {
 public:
  explicit HeldCard(DeviceOpener opener = OpenCardDevice);
  ~HeldCard();
  HeldCard(const HeldCard&) = delete;
  HeldCard& operator=(const HeldCard&) = delete;

  // Lends the held card for the path of the first request. A request for another path
  // goes to the real opener. When the card cannot be opened for writing, read-only
  // requests still get a read-only handle (the steps then report the refusal where they
  // always did).
  DeviceOpener Opener();
  // Flushes, unlocks and closes the card; true when the close succeeded or nothing was
  // open. Requests after it are refused (EBADF).
  bool Release();
  // How many real opens were made (for the checks of the tests).
  int OpenCount() const { return openCount_; }

 private:
  OpenResult Lend(const std::string& path, bool readWrite);
  void OpenFirst(const std::string& path);

  DeviceOpener opener_;
  bool tried_ = false;
  bool released_ = false;  // a command's later step gets no card once it was given back
  std::string path_;
  std::shared_ptr<BlockDevice> device_;
  bool writable_ = false;
  int writeError_ = 0;  // why the card could not be opened for writing
  int lockError_ = 0;
  bool locked_ = false;
  int openCount_ = 0;
};

}  // namespace tk6200
