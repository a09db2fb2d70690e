#include "stage/dsm/DsmValueText.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace qv {

std::string dsmValueText(double value) {
    if (std::isnan(value)) return "—";
    const double rounded = std::round(value); // halves away from zero
    // 2^63 is exact as a double; anything at or beyond it cannot be converted.
    constexpr double kLimit = 9223372036854775808.0;
    if (rounded >= kLimit) return std::to_string(std::numeric_limits<std::int64_t>::max());
    if (rounded < -kLimit) return std::to_string(std::numeric_limits<std::int64_t>::min());
    return std::to_string(static_cast<std::int64_t>(rounded));
}

} // namespace qv
