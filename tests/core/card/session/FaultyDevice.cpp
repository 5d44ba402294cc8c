/*
 * Turns a DeviceScript into the behaviour of a card. The opener wraps an opened image in a
 * FaultyDevice, whose operations note themselves in the trace, ask the script whether to fail, and
 * otherwise go on to the image. The test, the opener and the devices it opens share one script, so
 * call counts and the trace carry on across a close and a reopen. The device also tracks its byte
 * offset, from which Write works out the sectors it covers.
 */
#include "FaultyDevice.h"

#include <algorithm>

namespace tk6200::test {

int DeviceScript::Next(DeviceOp op) {
  int call = ++calls[op];
  auto it = faults.find(op);
  if (it == faults.end()) return 0;
  const Fault& f = it->second;
  // With nth 3, calls 1 and 2 pass and call 3 fails; call 4 passes again unless andAfter is set.
  bool fails = f.nth == 0 || f.nth == call || (f.andAfter && call > f.nth);
  return fails ? f.error : 0;
}

std::vector<std::string> DeviceScript::TraceOf(const std::string& word) const {
  std::vector<std::string> found;
  for (const std::string& entry : trace) {
    if (entry.rfind(word, 0) == 0) found.push_back(entry);
  }
  return found;
}

FaultyDevice::FaultyDevice(std::unique_ptr<BlockDevice> inner, std::shared_ptr<DeviceScript> script)
    : inner_(std::move(inner)), script_(std::move(script)) {}

// The call argument is expanded only in the last return, so an operation that the script fails is
// traced and counted but never reaches the image.
#define TK6200_FAULT_OR(op, name, call)              \
  do {                                               \
    script_->trace.push_back(name);                  \
    if (int e = script_->Next(op); e != 0) return e; \
    return call;                                     \
  } while (0)

int FaultyDevice::Lock() {
  TK6200_FAULT_OR(DeviceOp::Lock, "Lock", inner_->Lock());
}
int FaultyDevice::Unlock() {
  TK6200_FAULT_OR(DeviceOp::Unlock, "Unlock", inner_->Unlock());
}
int FaultyDevice::Dismount() {
  TK6200_FAULT_OR(DeviceOp::Dismount, "Dismount", inner_->Dismount());
}
int FaultyDevice::Eject() {
  TK6200_FAULT_OR(DeviceOp::Eject, "Eject", inner_->Eject());
}
int FaultyDevice::Flush() {
  TK6200_FAULT_OR(DeviceOp::Flush, "Flush", inner_->Flush());
}

bool FaultyDevice::Close() {
  script_->trace.push_back("Close");
  // The image is closed even when the script reports a failure, and Next stands before the && so
  // that the call is counted whatever the image's close returned.
  bool closed = inner_->Close();
  return script_->Next(DeviceOp::Close) == 0 && closed;
}

int FaultyDevice::Seek(int64_t offset) {
  script_->trace.push_back("Seek " + std::to_string(offset));
  if (int e = script_->Next(DeviceOp::Seek); e != 0) return e;
  int e = inner_->Seek(offset);
  if (e == 0) position_ = offset;
  return e;
}

int FaultyDevice::Read(void* buffer, size_t length, size_t* done) {
  script_->trace.push_back("Read " + std::to_string(length));
  if (int e = script_->Next(DeviceOp::Read); e != 0) {
    *done = script_->faults[DeviceOp::Read].done;
    return e;
  }
  int e = inner_->Read(buffer, length, done);
  position_ += static_cast<int64_t>(*done);
  return e;
}

int FaultyDevice::Write(const void* buffer, size_t length, size_t* done) {
  script_->trace.push_back("Write " + std::to_string(length));
  if (int e = script_->Next(DeviceOp::Write); e != 0) {
    *done = script_->faults[DeviceOp::Write].done;
    return e;
  }
  int64_t at = position_;
  std::vector<uint8_t> bytes(static_cast<const uint8_t*>(buffer),
                             static_cast<const uint8_t*>(buffer) + length);
  if (!script_->droppedSectors.empty() || !script_->alteredSectors.empty()) {
    const int64_t end = at + static_cast<int64_t>(length);
    // A write of 100 bytes at offset 1000 covers 1000 to 1024 in sector 1 and 1024 to 1100 in
    // sector 2, so each part is clipped to the write.
    for (int64_t sector = at / 512; sector * 512 < end; ++sector) {
      int64_t from = std::max<int64_t>(sector * 512, at);
      int64_t to = std::min<int64_t>(sector * 512 + 512, end);
      uint8_t* part = bytes.data() + (from - at);
      // Filling this part with what the image holds now makes the write below leave the sector as
      // it was and still report success.
      if (script_->droppedSectors.count(sector) != 0) {
        size_t got = 0;
        inner_->Seek(from);
        inner_->Read(part, static_cast<size_t>(to - from), &got);
      } else if (script_->alteredSectors.count(sector) != 0 && from == sector * 512) {
        part[0] ^= 0xFF;
      }
    }
    // Reading a dropped sector moved the image's position, and the write has to start at its own
    // offset.
    inner_->Seek(at);
  }
  int e = inner_->Write(bytes.data(), length, done);
  if (e == 0) script_->writeOffsets.push_back(at);
  position_ += static_cast<int64_t>(*done);
  return e;
}

DeviceOpener FaultyOpener(std::shared_ptr<DeviceScript> script) {
  return [script](const std::string& path, bool readWrite) {
    script->trace.push_back(std::string("Open ") + (readWrite ? "rw" : "ro"));
    if (int e = script->Next(DeviceOp::Open); e != 0) return OpenResult{nullptr, e};
    OpenResult inner = OpenImageDevice(path, readWrite);
    if (inner.device == nullptr) return inner;
    return OpenResult{std::make_unique<FaultyDevice>(std::move(inner.device), script), 0};
  };
}

}  // namespace tk6200::test
