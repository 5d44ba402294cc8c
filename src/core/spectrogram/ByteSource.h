#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/RegularFileReader.h"

namespace tk6200 {

// Bytes read by offset: a recording on disk, or in memory for the tests and the fuzzer.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads up to `size` bytes at `offset`; the count read (short at the end or on an error).
  virtual std::size_t ReadAt(uint64_t offset, void* buffer, std::size_t size) = 0;
};

class FileByteSource : public ByteSource {
 public:
  // 0, or the errno value of RegularFileReader::Open.
  int Open(const std::string& path) { return file_.Open(path); }
  uint64_t Size() const override { return file_.Size(); }
  std::size_t ReadAt(uint64_t offset, void* buffer, std::size_t size) override;

 private:
  RegularFileReader file_;
};

class MemoryByteSource : public ByteSource {
 public:
  MemoryByteSource(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  uint64_t Size() const override { return size_; }
  std::size_t ReadAt(uint64_t offset, void* buffer, std::size_t size) override;

 private:
  const uint8_t* data_;
  std::size_t size_;
};

}  // namespace tk6200
