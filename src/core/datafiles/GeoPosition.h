#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tk6200 {

// A position text of the recorder as signed decimal degrees, south and west negative;
// nothing when the text is not such a position or is out of range. The recorder writes
// the hemisphere first or last, then degrees with decimal minutes ("N 52 31.456"),
// sometimes with a degree sign and a minute mark ("N 52°31.450'"), or decimal degrees;
// degrees, minutes and seconds are read as well. The degree sign is taken both as the
// recorder's code-page byte (0xB0) and as its UTF-8 form, so raw block bytes and decoded
// texts give the same position.
std::optional<double> ParseLatitude(std::string_view text);
std::optional<double> ParseLongitude(std::string_view text);

// Decimal degrees as GUANO writes them: at most six decimals, no trailing zeros.
std::string DegreesText(double degrees);

}  // namespace tk6200
