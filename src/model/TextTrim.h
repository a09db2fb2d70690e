#pragma once
// Trimming of typed or stored text (cue numbers, names typed by the operator).
#include <string>
#include <string_view>

namespace qv {

/// `text` without the white space and line breaks at either end: ASCII blanks and controls
/// (tab, line feed, vertical tab, form feed, carriage return) and the Unicode spaces and line
/// separators (U+0085, U+00A0, U+1680, U+2000…U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
/// Text that is not valid UTF-8 at an end is left there as it is.
std::string trimmingWhitespace(std::string_view text);

} // namespace qv
