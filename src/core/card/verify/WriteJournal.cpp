#include "card/verify/WriteJournal.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "card/verify/SectorHash.h"

namespace tk6200 {
namespace {

constexpr size_t kSector = WriteJournal::kSectorBytes;
// Read back in pieces of at most 1 MiB: a whole FAT of a large card goes in a few calls.
constexpr uint64_t kReadBackSectors = 2048;

}  // namespace

uint64_t WriteJournal::SectorCount() const {
  uint64_t total = 0;
  for (const auto& [first, run] : runs_) total += run.count;
  return total;
}

void WriteJournal::Record(uint64_t offset, const void* bytes, size_t length, BlockDevice* device) {
  if (length == 0) return;
  const auto* in = static_cast<const uint8_t*>(bytes);
  const uint64_t end = offset + length;
  uint64_t firstWhole = (offset + kSector - 1) / kSector;
  uint64_t endWhole = end / kSector;
  if (firstWhole < endWhole)
    RecordWholeSectors(firstWhole, in + (firstWhole * kSector - offset),
                       static_cast<size_t>(endWhole - firstWhole));
  // Partial sectors at either end: what the device now holds there is what was meant.
  std::vector<uint64_t> partial;
  if (offset % kSector != 0) partial.push_back(offset / kSector);
  if (end % kSector != 0 && (partial.empty() || partial.back() != end / kSector))
    partial.push_back(end / kSector);
  for (uint64_t sector : partial) {
    std::vector<uint8_t> held(kSector);
    size_t done = 0;
    if (device != nullptr && device->ReadAt(sector * kSector, held.data(), kSector, &done) == 0) {
      RecordWholeSectors(sector, held.data(), 1);
    } else {
      // Unknown content: a hash no sector has, so that the read-back names it.
      Assign(sector, 1, ~SectorHash(held.data(), 0));
    }
  }
}

void WriteJournal::RecordWholeSectors(uint64_t firstSector, const uint8_t* bytes, size_t sectors) {
  size_t i = 0;
  while (i < sectors) {
    const uint64_t hash = SectorHash(bytes + i * kSector, kSector);
    size_t j = i + 1;
    while (j < sectors && SectorHash(bytes + j * kSector, kSector) == hash) ++j;
    Assign(firstSector + i, j - i, hash);
    i = j;
  }
}

void WriteJournal::SplitAt(uint64_t sector) {
  auto it = runs_.upper_bound(sector);
  if (it == runs_.begin()) return;
  --it;
  const uint64_t start = it->first;
  Run& run = it->second;
  if (start == sector || start + run.count <= sector) return;
  const uint64_t tail = start + run.count - sector;
  run.count = sector - start;
  runs_.emplace(sector, Run{tail, run.hash});
}

void WriteJournal::Assign(uint64_t first, uint64_t count, uint64_t hash) {
  const uint64_t end = first + count;
  SplitAt(first);
  SplitAt(end);
  runs_.erase(runs_.lower_bound(first), runs_.lower_bound(end));
  auto it = runs_.emplace(first, Run{count, hash}).first;
  // Join equal neighbours, as a zero-filled region written in pieces is.
  auto next = std::next(it);
  if (next != runs_.end() && next->first == end && next->second.hash == hash) {
    it->second.count += next->second.count;
    runs_.erase(next);
  }
  if (it != runs_.begin()) {
    auto prev = std::prev(it);
    if (prev->first + prev->second.count == first && prev->second.hash == hash) {
      prev->second.count += it->second.count;
      runs_.erase(it);
    }
  }
}

ReadBackResult ReadBack(const WriteJournal& journal, BlockDevice& device) {
  // Adjacent runs are read together: sectors of different content (a firmware image)
  // make a run each, and a read per sector would wait for the card 512 times.
  struct Piece {
    uint64_t first;
    uint64_t count;
    uint64_t hash;
  };
  ReadBackResult result;
  std::vector<Piece> batch;
  uint64_t batchSectors = 0;
  // Filled by the reads only, so never zeroed first; no larger than the journal.
  uint64_t journalSectors = 0;
  for (const auto& [first, run] : journal.Runs()) journalSectors += run.count;
  const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(
      static_cast<size_t>(std::min(journalSectors, kReadBackSectors)) * kSector);
  auto compare = [&](const uint8_t* bytes, uint64_t hash) {
    if (SectorHash(bytes, kSector) != hash) return false;
    ++result.compared;
    return true;
  };
  auto readBatch = [&]() -> bool {
    if (batch.empty()) return true;
    const uint64_t at = batch.front().first;
    size_t got = 0;
    const bool whole = device.ReadAt(at * kSector, buffer.get(),
                                     static_cast<size_t>(batchSectors) * kSector, &got) == 0;
    for (const Piece& piece : batch) {
      for (uint64_t s = piece.first; s < piece.first + piece.count; ++s) {
        const uint8_t* bytes = buffer.get() + (s - at) * kSector;
        if (!whole) {
          // Names the first sector that cannot be read, not only the batch.
          if (int error = device.ReadAt(s * kSector, buffer.get(), kSector, &got); error != 0) {
            result = {false, s, error, result.compared};
            return false;
          }
          bytes = buffer.get();
        }
        if (!compare(bytes, piece.hash)) {
          result = {false, s, 0, result.compared};
          return false;
        }
      }
    }
    batch.clear();
    batchSectors = 0;
    return true;
  };
  for (const auto& [first, run] : journal.Runs()) {
    for (uint64_t done = 0; done < run.count;) {
      const uint64_t at = first + done;
      if (!batch.empty() &&
          (batch.back().first + batch.back().count != at || batchSectors == kReadBackSectors) &&
          !readBatch())
        return result;
      const uint64_t sectors = std::min(kReadBackSectors - batchSectors, run.count - done);
      batch.push_back({at, sectors, run.hash});
      batchSectors += sectors;
      done += sectors;
    }
  }
  readBatch();
  return result;
}

}  // namespace tk6200
