/*
 * Makes, reads and writes 16-byte identifiers. The bytes sit in the order the text shows them, so
 * parsing and writing are inverse walks over the same layout, apart from letter case. Writing
 * fills a fixed array, which the string form copies.
 */
#include "platform/core/Uuid.h"

#include <random>

namespace qv {

// Each thread seeds its own generator on first use, so calls need no lock.
Uuid Uuid::random() {
    thread_local std::mt19937_64 gen = [] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
        return std::mt19937_64(seq);
    }();
    std::array<std::uint8_t, 16> b{};
    const std::uint64_t hi = gen(), lo = gen();
    for (int i = 0; i < 8; ++i) {
        b[i] = static_cast<std::uint8_t>(hi >> (56 - 8 * i));
        b[8 + i] = static_cast<std::uint8_t>(lo >> (56 - 8 * i));
    }
    // The low four random bits stay: 0xB7 becomes 0x47.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80); // RFC 4122 variant
    return Uuid(b);
}

static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::array<std::uint8_t, 16> b{};
    int byte = 0;
    for (std::size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        // Pairs start at even distances from a hyphen, the last at 34, so i + 1 stays inside the
        // 36 characters. A misplaced hyphen fails here as a non-hex digit.
        const int hi = hexValue(text[i]), lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        b[byte++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return Uuid(b);
}

std::array<char, 36> Uuid::text() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::array<char, 36> out{};
    std::size_t at = 0;
    for (int i = 0; i < 16; ++i) {
        // Hyphens before these bytes land at text positions 8, 13, 18 and 23, where parse()
        // expects them.
        if (i == 4 || i == 6 || i == 8 || i == 10) out[at++] = '-';
        out[at++] = digits[bytes_[i] >> 4];
        out[at++] = digits[bytes_[i] & 0x0F];
    }
    return out;
}

std::string Uuid::string() const {
    const auto t = text();
    return std::string(t.data(), t.size());
}

bool Uuid::isNil() const {
    for (auto v : bytes_)
        if (v != 0) return false;
    return true;
}

} // namespace qv
