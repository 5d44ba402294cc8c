#pragma once

#include <cstddef>
#include <span>

namespace tk6200 {

// The value std::nth_element would put at position n (0 <= n < values.size()), found
// without a copy of the values or a change to their order: a picture's cells are often
// megabytes, and a fresh copy of them costs more than the picture's whole analysis.
// NaNs are not ordered and must not occur.
float NthSmallest(std::span<const float> values, std::size_t n);

}  // namespace tk6200
