// Opening, closing and sector I/O of the card's volume.
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

#include "app/Pause.h"
#include "app/TextFormat.h"
#include "card/engine/Fat32Dir.h"
#include "card/engine/Fat32Disk.h"
#include "card/engine/Fat32Table.h"
#include "card/engine/SectorBuffer.h"

namespace tk6200 {
namespace {

// The errors that mean another program holds the card.
bool IsAccessViolation(int error) {
  // Besides choosing the wording of messages, this decides in OpenDevice() whether a failed lock
  // is tolerated, so adding an error here also lets the program go on without a lock for it.
  return error == EACCES || error == EPERM || error == EBUSY;
}

// The formats print errors with %x, which takes an unsigned value; error 13 shows as 0000000d
// under %08x.
unsigned Code(int error) {
  return static_cast<unsigned>(error);
}

}  // namespace

Fat32DiskCls::Fat32DiskCls(StatusPane* pane, std::FILE* file)
    : OperationLog(pane, file), opener_(OpenCardDevice) {}

// Ejects the card if it is still open. The OperationLog base outlives this body, so the closing
// messages can still be logged. After an explicit CloseDevice() there is no device left and
// nothing happens.
Fat32DiskCls::~Fat32DiskCls() {
  CloseDevice();
}

// An empty opener selects the default, so opener_ can be called without a test. A device already
// open is not affected; the new opener serves the next OpenDevice().
void Fat32DiskCls::SetDeviceOpener(DeviceOpener opener) {
  opener_ = opener ? std::move(opener) : DeviceOpener(OpenCardDevice);
}

// Formats into the fixed buffer first and falls back to a string of the exact length when the text
// does not fit. If formatting fails, nothing is logged.
void Fat32DiskCls::LogMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The first vsnprintf uses up the argument list it is given, so it gets a copy and args stays
  // fresh for a second pass.
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(message_, sizeof message_, format, copy);
  va_end(copy);
  // The count leaves out the closing zero, so a count equal to the buffer size is already one
  // character too long.
  if (needed >= static_cast<int>(sizeof message_)) {
    // Card paths here may be longer than the buffer was made for: log them whole.
    std::string whole(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(whole.data(), whole.size(), format, args);
    // Drops the closing zero that the extra byte made room for.
    whole.pop_back();
    WriteLine(whole.c_str());
  } else if (needed >= 0) {
    WriteLine(message_);
  }
  va_end(args);
}

// True means the device is open, not that it is locked: a lock refused because another program
// holds the card is logged and accepted. After a false return device_ is empty, and sector calls
// fail with status 1.
bool Fat32DiskCls::OpenDevice(const std::string& drive, bool lock) {
  LogFormatted(*this, "Please wait!");
  PauseMs(CardPauseMs(CardPause::Open));

  // A second open replaces the first handle.
  device_.reset();
  // ReleaseHandle() compares this pointer with the current device. Left over from a destroyed
  // device, it could match a new one that was placed at the same address.
  lockedDevice_ = nullptr;

  OpenResult opened = opener_(drive, lock);
  if (opened.device == nullptr) {
    int error = opened.error;
    if (IsAccessViolation(error)) {
      LogMessage(
          "\nError: Open device hDisk \"%s\" failed : %08x Access violation\nProbable cause: "
          "Another program, such as Windows Explorer,\nis using the memory card.\n",
          drive.c_str(), Code(error));
    } else {
      LogMessage("\nError: Open device hDisk \"%s\" failed : %08x\n", drive.c_str(), Code(error));
    }
    return false;
  }
  device_ = std::move(opened.device);

  if (lock) {
    lockedDevice_ = nullptr;
    int error = device_->Lock();
    if (error == 0) {
      lockedDevice_ = device_.get();
    } else if (IsAccessViolation(error)) {
      // Another program has the card open: go on without the lock.
      LogMessage(
          "\nLocking device hDisk \"%s\" failed : %08x Access violation\nProbable cause: "
          "Another program, such as Windows Explorer,\nis using the memory card.\n",
          drive.c_str(), Code(error));
    } else {
      // Any other lock error gives the device up again, so a failed open leaves no handle behind.
      device_->Close();
      device_.reset();
      LogMessage("\nLocking device hDisk \"%s\" failed : %08x\n", drive.c_str(), Code(error));
      return false;
    }
  }
  return true;
}

// The table and root folder go first, as both were built on this disk object. Eject is tried only
// after a successful dismount, and the handle is released last because both steps work through it.
// Failures show in the log alone; the result is true in every case.
bool Fat32DiskCls::CloseDevice() {
  rootDir_.reset();
  fatTable_.reset();
  if (device_ != nullptr) {
    // Kept only for the messages below.
    auto handle = static_cast<unsigned>(device_->HandleValue());
    int error = device_->Dismount();
    if (error != 0) {
      LogMessage("Error: Dismount Volume FAILED (result: %d, error:%0X hDisk:%0X)!\n", 0,
                 Code(error), handle);
      LogFormatted(*this, "Error: Eject device failed (hDisk: %08x)\n", handle);
    } else {
      error = device_->Eject();
      if (error == 0) {
        LogFormatted(*this, "Eject device hDiskW OK\n");
      } else {
        LogMessage("Error: Eject Media FAILED (result: %d, hDisk:%0X)!\n", 0, Code(error));
        LogFormatted(*this, "Error: Eject device failed (hDisk: %08x)\n", handle);
      }
    }
    WriteLine("Please remove disk/memory card!");
  }
  ReleaseHandle();
  return true;
}

// Flushes, waits, unlocks and then closes; the unlock needs the handle still open. Returns false
// when there is no device, otherwise what Close() reports. A failed unlock is logged and does not
// stop the close.
bool Fat32DiskCls::ReleaseHandle() {
  if (device_ == nullptr) return false;
  device_->Flush();
  int wait = CardPauseMs(CardPause::Flush);
  WriteLineOnNewLine(TimeOfDayText() + " Please wait (flushing)" + IntText(wait) + " ms");
  PauseMs(wait);
  // True only if OpenDevice() got the lock on this very device, so one opened without a lock is
  // not unlocked.
  if (lockedDevice_ == device_.get()) {
    int error = device_->Unlock();
    if (error != 0) {
      if (IsAccessViolation(error)) {
        LogMessage(
            "\nError: Unlocking device hDisk failed : %08x Access violation\nProbable cause: "
            "Another program, such as Windows Explorer,\nis using the memory card.\n",
            Code(error));
      } else {
        LogMessage("\nError: Unlocking device hDisk failed : %08x\n", Code(error));
      }
    }
    lockedDevice_ = nullptr;
  }
  bool closed = device_->Close();
  device_.reset();
  return closed;
}

// Returns 0 on success, 1 if the seek fails or no device is open, and 2 if the read fails. The
// buffer must have room for count * 512 bytes.
uint16_t Fat32DiskCls::PC_read_sectors(uint32_t sector, uint32_t count, void* buffer) {
  // Widened before multiplying: sector 8388608 starts at byte 4294967296, which no longer fits in
  // 32 bits.
  int error =
      device_ != nullptr ? device_->Seek(static_cast<int64_t>(sector) * kSectorBytes) : EBADF;
  if (error != 0) {
    LogMessage("\nPC_read_sectors: Seek failed: 0x%08x\n", Code(error));
    return 1;
  }
  size_t length = static_cast<size_t>(count) * kSectorBytes;
  size_t done = 0;
  if (SectorBuffer::IsAligned(buffer)) {
    error = device_->Read(buffer, length, &done);
  } else {
    // An unaligned target is read through an aligned buffer of the same length. If that cannot be
    // allocated, the call ends like a failed read, with status 2.
    SectorBuffer bounce(length);
    error = bounce ? device_->Read(bounce.Data(), length, &done) : ENOMEM;
    // Copied only on success, so on this path a failed read leaves the caller's bytes as they
    // were.
    if (error == 0) std::memcpy(buffer, bounce.Data(), length);
  }
  if (error != 0) {
    LogMessage("\nPC_read_sectors: Read failed at %lu: 0x%08x\n", static_cast<unsigned long>(done),
               Code(error));
    return 2;
  }
  return 0;
}

// Uses the same status values as PC_read_sectors(). A status of 2 does not mean the card is
// unchanged, as some of the sectors may have been written before the error.
uint16_t Fat32DiskCls::PC_write_sectors(uint32_t sector, uint32_t count, const void* buffer) {
  int error =
      device_ != nullptr ? device_->Seek(static_cast<int64_t>(sector) * kSectorBytes) : EBADF;
  if (error != 0) {
    LogMessage("\nPC_write_sectors: Seek failed: 0x%08x\n", Code(error));
    return 1;
  }
  size_t length = static_cast<size_t>(count) * kSectorBytes;
  size_t done = 0;
  if (SectorBuffer::IsAligned(buffer)) {
    error = device_->Write(buffer, length, &done);
  } else {
    SectorBuffer bounce(length);
    if (bounce) {
      // The data has to be in the aligned buffer before the write starts, the reverse of the order
      // when reading.
      std::memcpy(bounce.Data(), buffer, length);
      error = device_->Write(bounce.Data(), length, &done);
    } else {
      error = ENOMEM;
    }
  }
  if (error != 0) {
    // The length logged is the number of bytes the device reported as done, not the number asked
    // for.
    LogMessage("\nPC_write_sectors: Write failed at sector: %lu count:%lu length:%lu: 0x%08x \n",
               static_cast<unsigned long>(sector), static_cast<unsigned long>(count),
               static_cast<unsigned long>(done), Code(error));
    return 2;
  }
  return 0;
}

}  // namespace tk6200
