// The cue-number grammar. A number is read in one of two forms: decimal ("head.tail", the tail being
// the digits after the last point) or integer ("prefix", the first run of digits, then whatever
// follows it as the "letter"). Digits are any Unicode decimal digits; a run that is not plain ASCII
// reads as 0, and so does one too long for a 64-bit integer.
#include "store/stacks/CueNumbering.h"

#include <QChar>

#include <charconv>
#include <cmath>
#include <cstdint>

#include "model/TextTrim.h"

namespace qv::CueNumbering {

namespace {

struct CodePoint {
    char32_t value;
    std::size_t begin; // byte offsets in the text
    std::size_t end;
};

// UTF-8 code points with their byte ranges; a byte that starts no valid sequence stands for itself,
// so the text's bytes are kept exactly whatever it holds.
std::vector<CodePoint> codePoints(std::string_view text) {
    std::vector<CodePoint> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        int length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
        char32_t value = length == 1 ? b0 : length == 2 ? (b0 & 0x1F) : length == 3 ? (b0 & 0x0F) : (b0 & 0x07);
        if (length == 0 || i + std::size_t(length) > text.size()) length = 0;
        for (int k = 1; k < length; ++k) {
            const auto b = static_cast<unsigned char>(text[i + std::size_t(k)]);
            if ((b & 0xC0) != 0x80) {
                length = 0;
                break;
            }
            value = (value << 6) | (b & 0x3F);
        }
        if (length == 0) {
            out.push_back({0xFFFD, i, i + 1});
            ++i;
        } else {
            out.push_back({value, i, i + std::size_t(length)});
            i += std::size_t(length);
        }
    }
    return out;
}

bool isDigit(char32_t c) { return QChar::isDigit(c); }
bool isNumeric(char32_t c) { return QChar::isNumber(c); }
bool isAsciiLetter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A run of digits as a decimal integer; 0 when it is not plain ASCII or does not fit.
std::int64_t readRun(std::string_view digits) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size()) return 0;
    return value;
}

struct Parsed {
    bool decimal = false;
    std::string head;       // decimal: before the last point; integer: the prefix
    std::int64_t value = 0; // decimal: the tail; integer: the number
    std::optional<std::string> letter;
};

std::optional<Parsed> parse(std::string_view text) {
    const auto cps = codePoints(text);
    const std::size_t n = cps.size();
    if (n == 0) return std::nullopt;

    // "^(.*)\.(\d+)$": the last point, digits only after it.
    for (std::size_t i = n; i-- > 0;) {
        if (cps[i].value != '.') continue;
        bool digits = i + 1 < n;
        for (std::size_t k = i + 1; k < n && digits; ++k)
            digits = isDigit(cps[k].value);
        if (digits)
            return Parsed{true, std::string(text.substr(0, cps[i].begin)), readRun(text.substr(cps[i + 1].begin)),
                          std::nullopt};
        break;
    }

    // "^(.*?)(\d+)([A-Za-z])?$", split at the first run of digits.
    const bool endsWithNumber =
        isDigit(cps[n - 1].value) || (n >= 2 && isAsciiLetter(cps[n - 1].value) && isDigit(cps[n - 2].value));
    if (!endsWithNumber) return std::nullopt;
    std::size_t first = 0;
    while (!isDigit(cps[first].value))
        ++first;
    std::size_t last = first;
    while (last < n && isDigit(cps[last].value))
        ++last;
    Parsed p;
    p.head = std::string(text.substr(0, cps[first].begin));
    const std::size_t runEnd = last < n ? cps[last].begin : text.size();
    p.value = readRun(text.substr(cps[first].begin, runEnd - cps[first].begin));
    if (last < n) p.letter = std::string(text.substr(runEnd));
    return p;
}

double effectiveIncrement(double increment) { return increment == 0 ? 1 : increment; }

} // namespace

std::string format(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == std::trunc(value) && value >= -0x1p63 && value < 0x1p63) return std::to_string(std::int64_t(value));
    char buffer[64];
    std::to_chars_result r;
    if (value == std::trunc(value))
        r = std::to_chars(buffer, buffer + sizeof buffer, value); // beyond 64 bits
    else if (std::fabs(value) < 1e-4)
        r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    else
        r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, r.ptr);
}

std::string inferred(const std::optional<std::string>& after, double increment) {
    increment = effectiveIncrement(increment);
    const auto parsed = after ? parse(*after) : std::nullopt;
    if (!parsed) return format(increment);
    if (parsed->decimal) return parsed->head + "." + format(double(parsed->value) + increment);
    if (parsed->letter && increment == 1 && !parsed->letter->empty()) {
        const char c = (*parsed->letter)[0];
        if ((c >= 'A' && c <= 'Y') || (c >= 'a' && c <= 'y'))
            return parsed->head + std::to_string(parsed->value) + char(c + 1);
    }
    return parsed->head + format(double(parsed->value) + increment) + parsed->letter.value_or("");
}

std::string next(const std::optional<std::string>& after, double increment,
                 const std::unordered_set<std::string>& taken) {
    increment = effectiveIncrement(increment);
    const std::string candidate = inferred(after, increment);
    if (!taken.count(candidate)) return candidate;

    std::string base = after.value_or(candidate);
    if (const auto point = base.rfind('.'); point != std::string::npos) {
        bool numeric = true;
        for (const auto& cp : codePoints(std::string_view(base).substr(point + 1)))
            numeric = numeric && isNumeric(cp.value);
        if (numeric) base.resize(point);
    }
    for (int k = 1; k <= kSubNumberTries; ++k) {
        std::string sub = base + "." + std::to_string(k);
        if (!taken.count(sub)) return sub;
    }
    return base + "." + std::to_string(taken.size() + 1);
}

std::vector<std::string> sequence(std::string_view start, double increment, std::string_view prefix,
                                  std::string_view suffix, std::size_t count) {
    increment = effectiveIncrement(increment);
    std::string current = trimmingWhitespace(start);
    if (current.empty()) current = "1";
    std::vector<std::string> results;
    std::unordered_set<std::string> seen;
    for (int attempt = 0; attempt < kSequenceAttempts && results.size() < count; ++attempt) {
        std::string candidate = std::string(prefix) + current + std::string(suffix);
        if (seen.insert(candidate).second) results.push_back(std::move(candidate));
        current = inferred(current, increment);
    }
    return results;
}

} // namespace qv::CueNumbering
