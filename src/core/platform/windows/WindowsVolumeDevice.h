#pragma once

#include <windows.h>

#include <string>

#include "device/BlockDevice.h"

namespace tk6200 {

// A card's volume on Windows, opened as \\.\E: without the file system's cache: transfers
// are whole sectors at sector offsets from sector-aligned memory, so anything else goes
// through an aligned bounce buffer (a partly covered sector is read first and written
// back whole). Lock, dismount, eject and unlock are the volume's device controls.
class WindowsVolumeDevice : public BlockDevice {
 public:
  // Takes over handle.
  WindowsVolumeDevice(HANDLE handle, uint64_t size, uint32_t sectorBytes);
  ~WindowsVolumeDevice() override;
  WindowsVolumeDevice(const WindowsVolumeDevice&) = delete;
  WindowsVolumeDevice& operator=(const WindowsVolumeDevice&) = delete;

  int Lock() override;
  int Unlock() override;
  int Dismount() override;
  int Eject() override;
  int Flush() override;
  bool Close() override;
  int Seek(int64_t offset) override;
  int Read(void* buffer, size_t length, size_t* done) override;
  int Write(const void* buffer, size_t length, size_t* done) override;
  uint64_t Size() const override { return size_; }
  uintptr_t HandleValue() const override { return reinterpret_cast<uintptr_t>(handle_); }

  uint32_t SectorBytes() const { return sectorBytes_; }

 private:
  int Control(DWORD code);
  bool Aligned(const void* buffer, size_t length, uint64_t offset) const;
  int ReadDirect(char* out, size_t length, uint64_t offset, size_t* done);
  int WriteDirect(const char* in, size_t length, uint64_t offset, size_t* done);
  int Bounce(char* out, const char* in, size_t length, size_t* done);

  HANDLE handle_;
  uint64_t size_;
  uint32_t sectorBytes_;
  uint64_t position_ = 0;
};

// Opens the volume of a drive letter for sector access: read-write or read only, shared
// with other readers and writers (the lock is what keeps them off), unbuffered.
OpenResult OpenVolumeDevice(char letter, bool readWrite);

}  // namespace tk6200
