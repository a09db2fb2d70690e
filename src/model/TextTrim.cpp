#include "model/TextTrim.h"

#include <cstddef>
#include <cstdint>

namespace qv {

namespace {

bool isWhitespace(char32_t c) {
    return c == U' ' || (c >= U'\t' && c <= U'\r') || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The code point starting at `i` and its length in bytes; length 0 when the bytes there are not
// a well-formed sequence.
std::size_t decodeAt(std::string_view s, std::size_t i, char32_t& c) {
    const auto b0 = static_cast<std::uint8_t>(s[i]);
    std::size_t n = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    c = n == 1 ? b0 : n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<std::uint8_t>(s[i + k]);
        if ((b >> 6) != 0x2) return 0;
        c = (c << 6) | (b & 0x3F);
    }
    return n;
}

} // namespace

std::string trimmingWhitespace(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        char32_t c = 0;
        const std::size_t n = decodeAt(text, begin, c);
        if (n == 0 || !isWhitespace(c)) break;
        begin += n;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last code point.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<std::uint8_t>(text[start]) >> 6) == 0x2 && end - start < 4)
            --start;
        char32_t c = 0;
        if (decodeAt(text, start, c) != end - start || !isWhitespace(c)) break;
        end = start;
    }
    return std::string(text.substr(begin, end - begin));
}

} // namespace qv
