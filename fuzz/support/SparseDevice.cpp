/*
 * Stores a volume as a map from page number to 4096-byte pages, with an absent page standing for
 * zeros. store_ owns the pages, while pages_ and spare_ only point to them, each page being in one
 * of the two. Reset moves pages to spare_ and Make takes them back, so memory is reused between
 * runs. Handles from Open keep a position of their own but share the bytes of the volume.
 */
#include "support/SparseDevice.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace tk6200::fuzz {
namespace {

// Compares the buffer with itself shifted by one byte: if the first byte is 0 and each byte equals
// the next, all are 0. For 0 0 5 the pairs are 0-0 and 0-5, so it fails.
bool AllZero(const uint8_t* bytes, std::size_t length) {
  return length == 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, length - 1) == 0);
}

// The card code's view of a SparseDevice: a position for the stream transfers.
class SparseHandle : public BlockDevice {
 public:
  explicit SparseHandle(SparseDevice& volume) : volume_(volume) {}
  int Lock() override { return 0; }
  int Unlock() override { return 0; }
  int Dismount() override { return 0; }
  int Eject() override { return 0; }
  int Flush() override { return 0; }
  bool Close() override { return true; }
  int Seek(int64_t offset) override {
    if (offset < 0) return EINVAL;
    position_ = static_cast<uint64_t>(offset);
    return 0;
  }
  int Read(void* buffer, size_t length, size_t* done) override {
    return Transfer(position_, buffer, nullptr, length, done);
  }
  int Write(const void* buffer, size_t length, size_t* done) override {
    return Transfer(position_, nullptr, buffer, length, done);
  }
  int ReadAt(uint64_t offset, void* buffer, size_t length, size_t* done) override {
    return Transfer(offset, buffer, nullptr, length, done);
  }
  int WriteAt(uint64_t offset, const void* buffer, size_t length, size_t* done) override {
    return Transfer(offset, nullptr, buffer, length, done);
  }
  uint64_t Size() const override { return volume_.Size(); }
  uintptr_t HandleValue() const override { return 0x6200; }

 private:
  // A transfer past the end fails as a card reader's does, with nothing done.
  int Transfer(uint64_t offset, void* in, const void* out, size_t length, size_t* done) {
    *done = 0;
    // The non-null pointer tells the direction: a read passes in, a write passes out.
    const bool ok =
        in != nullptr ? volume_.Read(offset, in, length) : volume_.Write(offset, out, length);
    if (!ok) return EIO;
    *done = length;
    // Transfers at a given offset move the stream position too; a failed one leaves it alone.
    position_ = offset + length;
    return 0;
  }

  SparseDevice& volume_;
  uint64_t position_ = 0;
};

}  // namespace

void SparseDevice::Reset(uint64_t sizeBytes) {
  // The pages keep their old bytes here; Make clears them when they are used again.
  for (auto& [index, page] : pages_) spare_.push_back(page);
  pages_.clear();
  size_ = sizeBytes;
}

SparseDevice::Page* SparseDevice::Find(uint64_t page) const {
  auto found = pages_.find(page);
  return found == pages_.end() ? nullptr : found->second;
}

SparseDevice::Page& SparseDevice::Make(uint64_t page) {
  if (Page* existing = Find(page)) return *existing;
  Page* fresh = nullptr;
  if (!spare_.empty()) {
    fresh = spare_.back();
    spare_.pop_back();
  } else {
    // Each page has its own allocation, so the pointers in the map stay valid when store_ grows.
    store_.push_back(std::make_unique<Page>());
    fresh = store_.back().get();
  }
  // Needed for reused pages, and it lets Write fill only a part of a page.
  fresh->fill(0);
  pages_.emplace(page, fresh);
  return *fresh;
}

bool SparseDevice::Read(uint64_t offset, void* buffer, std::size_t length) const {
  // Subtracting instead of adding offset and length keeps the test free of overflow.
  if (offset > size_ || length > size_ - offset) return false;
  auto* out = static_cast<uint8_t*>(buffer);
  while (length > 0) {
    const uint64_t page = offset / kPageBytes;
    const std::size_t within = offset % kPageBytes;
    // Cuts the transfer at page borders: 200 bytes at offset 4000 become 96 from page 0 and 104
    // from page 1.
    const std::size_t part = std::min(length, kPageBytes - within);
    if (const Page* held = Find(page))
      std::memcpy(out, held->data() + within, part);
    else
      std::memset(out, 0, part);
    out += part;
    offset += part;
    length -= part;
  }
  return true;
}

bool SparseDevice::Write(uint64_t offset, const void* buffer, std::size_t length) {
  if (offset > size_ || length > size_ - offset) return false;
  const auto* in = static_cast<const uint8_t*>(buffer);
  while (length > 0) {
    const uint64_t page = offset / kPageBytes;
    const std::size_t within = offset % kPageBytes;
    const std::size_t part = std::min(length, kPageBytes - within);
    // A page already held takes zeros as well, since they may replace other bytes; only an absent
    // page can skip them.
    if (Page* held = Find(page))
      std::memcpy(held->data() + within, in, part);
    else if (!AllZero(in, part))
      std::memcpy(Make(page).data() + within, in, part);
    in += part;
    offset += part;
    length -= part;
  }
  return true;
}

// The other volume must be a different object, because Reset forgets this one's pages before the
// copying starts.
void SparseDevice::CopyFrom(const SparseDevice& other) {
  Reset(other.size_);
  for (const auto& [index, page] : other.pages_) Make(index) = *page;
}

bool SparseDevice::SameOutside(const SparseDevice& other, uint64_t from, uint64_t to) const {
  if (size_ != other.size_) return false;
  static const Page kZero{};
  // Compares the page's bytes below from and from to onward.
  auto same = [&](uint64_t index) {
    const Page* mine = Find(index);
    const Page* theirs = other.Find(index);
    const Page& a = mine != nullptr ? *mine : kZero;
    const Page& b = theirs != nullptr ? *theirs : kZero;
    const uint64_t start = index * kPageBytes;
    const uint64_t end = start + kPageBytes;
    // With from 5000 and to 9000, page 1 compares its first 904 bytes and nothing after them,
    // while page 2 skips 808 bytes and compares the rest. Pages wholly outside the range are
    // compared in full.
    const std::size_t below = static_cast<std::size_t>(std::clamp(from, start, end) - start);
    const std::size_t above =
        static_cast<std::size_t>(std::clamp(std::max(to, from), start, end) - start);
    // Using the larger of to and from above makes a reversed range count as empty.
    return std::memcmp(a.data(), b.data(), below) == 0 &&
           std::memcmp(a.data() + above, b.data() + above, kPageBytes - above) == 0;
  };
  // Both maps are walked because a page may be held by one side only; a page held by neither is
  // zero in both.
  for (const auto& entry : pages_)
    if (!same(entry.first)) return false;
  for (const auto& entry : other.pages_)
    if (!same(entry.first)) return false;
  return true;
}

bool SparseDevice::SaveTo(const std::string& path) const {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Sets the full length first, so pages that are not held become holes that read as zero.
  bool ok = ::ftruncate(fd, static_cast<off_t>(size_)) == 0;
  for (const auto& [index, page] : pages_) {
    const uint64_t at = index * kPageBytes;
    // The last page is cut at the volume's end when the size is no multiple of 4096.
    const std::size_t length = static_cast<std::size_t>(std::min<uint64_t>(kPageBytes, size_ - at));
    ok = ok &&
         ::pwrite(fd, page->data(), length, static_cast<off_t>(at)) == static_cast<ssize_t>(length);
  }
  // close comes first in the expression, so the file is closed even after a failed write.
  return ::close(fd) == 0 && ok;
}

std::unique_ptr<BlockDevice> SparseDevice::Open() {
  return std::make_unique<SparseHandle>(*this);
}

}  // namespace tk6200::fuzz
