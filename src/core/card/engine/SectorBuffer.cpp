#include "card/engine/SectorBuffer.h"

#include <cstring>
#include <limits>

namespace tk6200 {

SectorBuffer::SectorBuffer(size_t bytes) {
  if (bytes > std::numeric_limits<size_t>::max() - kAlignment) return;
  // Whole alignment units, so that a transfer may run to the end of the last one.
  size_t rounded = (bytes + kAlignment - 1) / kAlignment * kAlignment;
  if (rounded == 0) rounded = kAlignment;
  auto* p =
      static_cast<uint8_t*>(::operator new(rounded, std::align_val_t(kAlignment), std::nothrow));
  if (p == nullptr) return;
  std::memset(p, 0, rounded);
  data_.reset(p);
  size_ = bytes;
}

}  // namespace tk6200
