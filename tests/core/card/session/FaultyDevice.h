#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "card/session/CardSession.h"
#include "platform/OpenCardDevice.h"

namespace tk6200::test {

enum class DeviceOp { Open, Lock, Unlock, Dismount, Eject, Flush, Close, Seek, Read, Write };

// What a fault-injecting device does and what happened to it: the nth call of an
// operation fails with a given errno; every call is recorded.
struct DeviceScript {
  struct Fault {
    int nth = 1;  // 1-based; 0 fails every call
    int error = 5;
    size_t done = 0;        // bytes reported as transferred by a failing read or write
    bool andAfter = false;  // every later call fails too, as on a card pulled out
  };
  std::map<DeviceOp, Fault> faults;
  std::map<DeviceOp, int> calls;
  // Every call in order, e.g. "Seek 1024", "Write 512", "Dismount".
  std::vector<std::string> trace;
  // Byte offsets of the writes that went through.
  std::vector<int64_t> writeOffsets;
  // Sectors (512 bytes, counted from the volume's start) of a failing or fake card:
  // writes to a dropped sector report success and leave it as it was; an altered sector
  // takes every write with its first byte inverted.
  std::set<int64_t> droppedSectors;
  std::set<int64_t> alteredSectors;
  uintptr_t handleValue = 0x1234;

  void Fail(DeviceOp op, int nth, int error, size_t done = 0) {
    faults[op] = {nth, error, done, false};
  }
  // The nth call and every one after it fail.
  void FailFrom(DeviceOp op, int nth, int error) { faults[op] = {nth, error, 0, true}; }
  // The next call of op is counted; returns the errno to fail it with, or 0.
  int Next(DeviceOp op);
  // Trace entries that begin with the given word ("Dismount", "Write", ...).
  std::vector<std::string> TraceOf(const std::string& word) const;
};

// Wraps a real device (an image) and fails where the script says.
class FaultyDevice : public BlockDevice {
 public:
  FaultyDevice(std::unique_ptr<BlockDevice> inner, std::shared_ptr<DeviceScript> script);

  int Lock() override;
  int Unlock() override;
  int Dismount() override;
  int Eject() override;
  int Flush() override;
  bool Close() override;
  int Seek(int64_t offset) override;
  int Read(void* buffer, size_t length, size_t* done) override;
  int Write(const void* buffer, size_t length, size_t* done) override;
  uint64_t Size() const override { return inner_->Size(); }
  uintptr_t HandleValue() const override { return script_->handleValue; }

 private:
  std::unique_ptr<BlockDevice> inner_;
  std::shared_ptr<DeviceScript> script_;
  int64_t position_ = 0;
};

// An opener that opens the path as an image and wraps it.
DeviceOpener FaultyOpener(std::shared_ptr<DeviceScript> script);

// The log a session writes on lives beside it, opened first and closed last.
struct SessionLog {
  explicit SessionLog(StatusPane* pane) : log(pane) {}
  OperationLog log;
};

// A card session with its own log, as one operation uses it.
class TestSession : private SessionLog, public CardSession {
 public:
  explicit TestSession(StatusPane* pane, DeviceOpener opener = OpenCardDevice)
      : SessionLog(pane), CardSession(SessionLog::log, std::move(opener)) {}
  ~TestSession() override { Close(); }
};

}  // namespace tk6200::test
