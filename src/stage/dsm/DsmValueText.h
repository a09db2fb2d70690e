#pragma once
// Whole-number readouts of stored stage sizes and positions (the typography card's Size and Vertical
// texts). A stored value comes from show JSON unchecked, so the conversion saturates instead of
// overflowing.
#include <string>

namespace qv {

/// `value` rounded half away from zero as a decimal integer, held within the signed 64-bit range
/// (1e300 reads 9223372036854775807); "—" for a value that is not a number.
std::string dsmValueText(double value);

} // namespace qv
