#pragma once
// A point in time as seconds since the Unix epoch (double precision, like every time in the show),
// with ISO-8601 text in whole seconds and the "seconds since 2001-01-01" form the settings copies use.
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct Date {
    /// Seconds since 1970-01-01T00:00:00Z.
    double secondsSince1970 = 0;

    /// 2001-01-01T00:00:00Z as seconds since 1970.
    static constexpr double referenceEpochOffset = 978307200.0;

    static Date now();
    static Date fromReferenceSeconds(double s) { return Date{s + referenceEpochOffset}; }
    double referenceSeconds() const { return secondsSince1970 - referenceEpochOffset; }

    /// "YYYY-MM-DDTHH:MM:SSZ", whole seconds (fractions are dropped toward the earlier second).
    std::string iso8601() const;
    /// Reads "YYYY-MM-DDTHH:MM:SS" with "Z" or a "+HH:MM"/"-HH:MM" offset; optional fractional seconds.
    static std::optional<Date> parseIso8601(std::string_view text);

    friend auto operator<=>(const Date&, const Date&) = default;
    friend bool operator==(const Date&, const Date&) = default;
};

} // namespace qv
