// Opening, closing and sector I/O of the card's volume.
#include "card/session/CardSession.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/Pause.h"
#include "app/TextFormat.h"
#include "platform/CardAccess.h"
#include "platform/SystemErrorCode.h"

namespace tk6200 {
namespace {

// The errors that mean another program holds the card.
bool IsAccessViolation(int error) {
  // Open tests this before IsHeldElsewhere. When locking fails with one of these errors the
  // session goes on without the lock; when opening fails with one, Open still gives up.
  return error == EACCES || error == EPERM || error == EBUSY;
}

// A lock that another holder keeps: another run of this program has the card.
bool IsHeldElsewhere(int error) {
  // POSIX lets the two codes differ or be equal, so both are tested.
  return error == EAGAIN || error == EWOULDBLOCK;
}

// A write that failed because the disk under a card image is full.
bool IsDiskFull(int error) {
#ifdef EDQUOT
  // A used-up quota counts as a full disk. The guard is there because not every platform defines
  // the code.
  if (error == EDQUOT) return true;
#endif
  return error == ENOSPC || error == EFBIG;
}

// The number the log shows: the system's own error code.
unsigned Code(int error) {
  return SystemErrorCode(error);
}

}  // namespace

// An empty opener falls back to OpenCardDevice, so opener_ can be called without a test. The log
// is held by reference and must outlive the session, since the destructor still writes to it.
CardSession::CardSession(OperationLog& log, DeviceOpener opener)
    : log_(log), opener_(opener ? std::move(opener) : DeviceOpener(OpenCardDevice)) {}

// After an explicit Close device_ is null, so this second call neither dismounts nor ejects again.
CardSession::~CardSession() {
  Close();
}

void CardSession::LogMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The first vsnprintf uses up its argument list; the copy leaves args intact for the second pass
  // over a long message.
  va_copy(copy, args);
  char small[512];
  int needed = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  // The count leaves out the terminator: 511 characters just fit the buffer, 512 would lose the
  // last one and take the long path. A negative count, a formatting error, logs nothing.
  if (needed >= static_cast<int>(sizeof small)) {
    // Card paths may be longer than the message buffer was made for: log them whole.
    std::string whole(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(whole.data(), whole.size(), format, args);
    whole.pop_back();
    log_.WriteLine(whole);
  } else if (needed >= 0) {
    log_.WriteLine(std::string_view(small, static_cast<size_t>(needed)));
  }
  va_end(args);
}

// True means the device is open, not that it is locked: a lock refused with an access violation
// still succeeds, and IsLocked tells the difference. The verifier is not reset here, so it may be
// set before or after the open.
bool CardSession::Open(const std::string& drive, bool lock) {
  LogFormatted(log_, "Please wait!");
  PauseMs(CardPauseMs(CardPause::kOpen));

  // A second open replaces the first handle.
  volume_.Unmount();
  device_.reset();
  locked_ = false;
  writeFailed_ = false;
  failure_.clear();

  // The lock flag is also the opener's read-write flag, so an opener from JournalingOpener
  // journals only sessions opened with the lock.
  OpenResult opened = opener_(drive, lock);
  if (opened.device == nullptr) {
    int error = opened.error;
    failure_ = DescribeCardAccessFailure(drive, error);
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
    int error = device_->Lock();
    if (error == 0) {
      locked_ = true;
    } else if (IsAccessViolation(error)) {
      // Another program has the card open: go on without the lock.
      LogMessage(
          "\nLocking device hDisk \"%s\" failed : %08x Access violation\nProbable cause: "
          "Another program, such as Windows Explorer,\nis using the memory card.\n",
          drive.c_str(), Code(error));
    } else if (IsHeldElsewhere(error)) {
      // Dropping the device here keeps a later Close, or the destructor, from dismounting and
      // ejecting the card under the run that holds it.
      device_->Close();
      device_.reset();
      LogMessage(
          "\nLocking device hDisk \"%s\" failed : %08x\nProbable cause: another run of this "
          "program is using the memory card.\n",
          drive.c_str(), Code(error));
      failure_ = "The memory card " + drive +
                 " is in use by another run of this program: wait until it has finished, then "
                 "try again.";
      return false;
    } else {
      device_->Close();
      device_.reset();
      LogMessage("\nLocking device hDisk \"%s\" failed : %08x\n", drive.c_str(), Code(error));
      failure_ = "The memory card " + drive + " cannot be locked: " + std::strerror(error) +
                 ". Close every program that uses it and try again.";
      return false;
    }
  }
  return true;
}

// The read-back comes first because it needs the device open and the card still mounted. The
// handle is released even when the dismount or eject fails.
bool CardSession::Close() {
  volume_.Unmount();
  // After a failed write the card is already known to be half-changed, so the read-back is skipped
  // and readBackFailed_ keeps its value.
  if (device_ != nullptr && verifier_ != nullptr && !writeFailed_)
    readBackFailed_ = !verifier_->Verify(*device_, &log_);
  // Once forgotten, the verifier may be destroyed before the session is.
  verifier_ = nullptr;
  if (device_ != nullptr) {
    auto handle = static_cast<unsigned>(device_->HandleValue());
    // The eject is tried only after a successful dismount.
    int error = device_->Dismount();
    if (error != 0) {
      LogMessage("Error: Dismount Volume FAILED (result: %d, error:%0X hDisk:%0X)!\n", 0,
                 Code(error), handle);
      LogFormatted(log_, "Error: Eject device failed (hDisk: %08x)\n", handle);
    } else {
      error = device_->Eject();
      if (error == 0) {
        LogFormatted(log_, "Eject device hDiskW OK\n");
      } else {
        LogMessage("Error: Eject Media FAILED (result: %d, hDisk:%0X)!\n", 0, Code(error));
        LogFormatted(log_, "Error: Eject device failed (hDisk: %08x)\n", handle);
      }
    }
    log_.WriteLine("Please remove disk/memory card!");
  }
  ReleaseHandle();
  return true;
}

// Flushes and waits while the lock is still held, so other programs that respect it stay out until
// the data has had time to reach the card. A failed unlock is logged but does not change the
// result, which is that of closing the device.
bool CardSession::ReleaseHandle() {
  if (device_ == nullptr) return false;
  device_->Flush();
  int wait = CardPauseMs(CardPause::kFlush);
  log_.WriteLineOnNewLine(TimeOfDayText() + " Please wait (flushing)" + IntText(wait) + " ms");
  PauseMs(wait);
  if (locked_) {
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
    // Cleared even when the unlock failed, as the handle is closed next in either case.
    locked_ = false;
  }
  bool closed = device_->Close();
  device_.reset();
  return closed;
}

uint16_t CardSession::ReadSectors(uint32_t sector, uint32_t count, void* buffer) {
  if (device_ == nullptr) {
    LogMessage("\nPC_read_sectors: Seek failed: 0x%08x\n", Code(EBADF));
    return 1;
  }
  size_t done = 0;
  // Widened before multiplying: with 512-byte sectors, sector 8388608 starts at 4294967296 (4
  // GiB), which would wrap to 0 in 32 bits.
  int error = device_->ReadAt(uint64_t{sector} * fat::kSectorBytes, buffer,
                              size_t{count} * fat::kSectorBytes, &done);
  if (error != 0) {
    LogMessage("\nPC_read_sectors: Read failed at %lu: 0x%08x\n", static_cast<unsigned long>(done),
               Code(error));
    return 2;
  }
  return 0;
}

// A failure sets writeFailed_, which stays set until the next Open, however many later writes
// succeed, and makes Close skip the read-back.
uint16_t CardSession::WriteSectors(uint32_t sector, uint32_t count, const void* buffer) {
  if (device_ == nullptr) {
    LogMessage("\nPC_write_sectors: Seek failed: 0x%08x\n", Code(EBADF));
    writeFailed_ = true;
    return 1;
  }
  size_t done = 0;
  int error = device_->WriteAt(uint64_t{sector} * fat::kSectorBytes, buffer,
                               size_t{count} * fat::kSectorBytes, &done);
  if (error != 0) {
    writeFailed_ = true;
    LogMessage("\nPC_write_sectors: Write failed at sector: %lu count:%lu length:%lu: 0x%08x \n",
               static_cast<unsigned long>(sector), static_cast<unsigned long>(count),
               static_cast<unsigned long>(done), Code(error));
    // The number alone does not tell a user that the disk under a card image is full.
    if (IsDiskFull(error)) {
      // A full disk replaces an earlier reason, since the user can act on it; the general message
      // below is stored only when no reason is there yet, so the first one stays.
      failure_ = std::string("The disk that holds the card image is full (") +
                 std::strerror(error) + "): free space on that disk and try again.";
      LogMessage("%s\n", failure_.c_str());
    } else if (failure_.empty()) {
      failure_ = std::string("Writing to the card failed (") + std::strerror(error) +
                 "): the card may be failing or was removed.";
    }
    return 2;
  }
  return 0;
}

// Returns a whole cluster or an empty list, never a part: a failed read clears the buffer. Needs
// the geometry that CheckBootSector puts into Boot().
std::vector<uint8_t> CardSession::ReadCluster(uint32_t cluster) {
  std::vector<uint8_t> bytes;
  // Clusters 0 and 1 and those past the data area would address the FAT or nothing.
  if (!Boot().IsDataCluster(cluster)) return bytes;
  bytes.resize(Boot().ClusterBytes());
  if (ReadSectors(Boot().ClusterFirstSector(cluster), Boot().sectorsPerCluster, bytes.data()) != 0)
    bytes.clear();
  return bytes;
}

// Returns the codes of WriteSectors. The two refusals here give 2 as well, but they send nothing
// to the card and leave writeFailed_ as it was.
uint16_t CardSession::WriteCluster(uint32_t cluster, const std::vector<uint8_t>& bytes) {
  if (!Boot().IsDataCluster(cluster)) return 2;
  // A short byte list would write whatever lies behind it in memory.
  if (bytes.size() < Boot().ClusterBytes()) {
    uint32_t sector = Boot().ClusterFirstSector(cluster);
    LogMessage("\nPC_write_sectors: Write failed at sector: %lu count:%lu length:%lu: 0x%08x \n",
               static_cast<unsigned long>(sector),
               static_cast<unsigned long>(Boot().sectorsPerCluster), 0ul, Code(EINVAL));
    return 2;
  }
  // Exactly one cluster is written; bytes beyond it are ignored. With 8 sectors of 512 bytes, a
  // list of 5000 bytes has its first 4096 written.
  return WriteSectors(Boot().ClusterFirstSector(cluster), Boot().sectorsPerCluster, bytes.data());
}

}  // namespace tk6200
