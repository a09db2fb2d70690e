/*
 * Builds a JSON object by appending each member to one string that starts as "{" and is closed by
 * take(). Names and text values both pass through quoted(), which escapes them and checks their
 * UTF-8. One bad sequence sets failed_, which is never cleared: later members are still appended,
 * but take() then discards everything and returns "{}".
 */
#include "platform/remote/JsonObjectText.h"

#include <cstdint>

namespace qv::remote {

namespace {

/// The length of the well-formed UTF-8 sequence at `at`, 0 when there is none (a stray or missing
/// continuation, an overlong form, a surrogate, past U+10FFFF).
std::size_t sequenceLength(std::string_view s, std::size_t at) {
    // A read past the end gives 0, which lies in no continuation range, so a cut-off sequence
    // fails without separate length checks.
    const auto byte = [&](std::size_t i) { return i < s.size() ? std::uint8_t(s[i]) : std::uint8_t(0); };
    const auto follows = [&](std::size_t i, std::uint8_t low, std::uint8_t high) {
        return byte(i) >= low && byte(i) <= high;
    };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) return 1;
    // C0 and C1 could only start overlong forms of ASCII, so they fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) return follows(at + 1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // The second byte carries the limits: after E0 it starts at A0 to bar overlong forms,
        // after ED it ends at 9F to bar surrogates. ED A0 80 would be U+D800 and gives 0.
        const std::uint8_t low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        return follows(at + 1, low, high) && follows(at + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // F4 90 80 80 would be U+110000, one past the last code point, so F4 allows only up to 8F.
        const std::uint8_t low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        return follows(at + 1, low, high) && follows(at + 2, 0x80, 0xBF) && follows(at + 3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

} // namespace

void JsonObjectText::key(std::string_view key) {
    // A size of 1 is the opening brace alone, so the first member gets no comma.
    if (out_.size() > 1) out_ += ',';
    quoted(key);
    out_ += ':';
}

void JsonObjectText::quoted(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += '"';
    // Runs of text that stands as it is go over whole; only what is escaped breaks them.
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto u = std::uint8_t(c);
        if (u >= 0x20 && u < 0x80 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        if (u >= 0x80) {
            const std::size_t n = sequenceLength(text, i);
            if (n == 0) {
                failed_ = true;
                return;
            }
            i += n;
            continue;
        }
        // The pending run must go out before its escape. For a"b the a is appended here, then the
        // escaped quote, and b follows after the loop.
        out_.append(text, from, i - from);
        switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default:
            out_ += "\\u00";
            out_ += kHex[u >> 4];
            out_ += kHex[u & 0xF];
        }
        from = ++i;
    }
    out_.append(text, from, text.size() - from);
    out_ += '"';
}

JsonObjectText& JsonObjectText::string(std::string_view name, std::string_view text) {
    key(name);
    quoted(text);
    return *this;
}

JsonObjectText& JsonObjectText::boolean(std::string_view name, bool value) {
    key(name);
    out_ += value ? "true" : "false";
    return *this;
}

std::string JsonObjectText::take() {
    if (failed_) return "{}";
    out_ += '}';
    return std::move(out_);
}

} // namespace qv::remote
