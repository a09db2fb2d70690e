#pragma once
// Identifiers of pads, pages, boards and every other record: random version-4 UUIDs,
// written as 36-character upper-case hyphenated text and read in either letter case.
#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class Uuid {
public:
    /// The nil UUID (all zero). Use Uuid::random() for a fresh identifier.
    constexpr Uuid() = default;
    explicit constexpr Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    /// A fresh random version-4 UUID. Any thread.
    static Uuid random();
    /// Parses "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in either case; nothing on any other text.
    static std::optional<Uuid> parse(std::string_view text);

    /// Upper-case hyphenated text, 36 characters.
    std::string string() const;
    /// The same text in place, for writers that put down many.
    std::array<char, 36> text() const;
    bool isNil() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    friend auto operator<=>(const Uuid&, const Uuid&) = default;
    friend bool operator==(const Uuid&, const Uuid&) = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

} // namespace qv

template <>
struct std::hash<qv::Uuid> {
    std::size_t operator()(const qv::Uuid& u) const noexcept {
        std::uint64_t a = 0, b = 0;
        for (int i = 0; i < 8; ++i) a = (a << 8) | u.bytes()[i];
        for (int i = 8; i < 16; ++i) b = (b << 8) | u.bytes()[i];
        return std::hash<std::uint64_t>{}(a ^ (b * 0x9E3779B97F4A7C15ull));
    }
};
