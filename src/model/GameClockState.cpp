/*
 * Supplies the period tables of each sport, tells observers about clock changes and turns a
 * clock's seconds into text. The setters store the new value before notifying, so an observer that
 * reads the clock sees the new state, and setting an equal value notifies nobody. Both readouts
 * pass the seconds through the same helper first, so a negative time shows as zero.
 */
#include "model/GameClockState.h"

#include "model/json/FieldCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv {

std::vector<std::string> periodLabels(SportProfile profile) {
    switch (profile) {
    case SportProfile::generic: return {"1", "2", "3", "4"};
    case SportProfile::basketball: return {"1", "2", "3", "4", "OT"};
    case SportProfile::hockey: return {"1", "2", "3", "OT"};
    case SportProfile::football: return {"1", "2", "3", "4", "OT"};
    case SportProfile::soccer: return {"1H", "2H", "ET1", "ET2", "PK"};
    }
    // Reached only by a value outside the enum; without a default case the compiler can still warn
    // about an unhandled profile.
    return {};
}

// The last number of a preset is its label's time in seconds: 12:00 is 720.
std::vector<PeriodPreset> PeriodPreset::defaults(SportProfile profile) {
    switch (profile) {
    case SportProfile::generic:
        return {{"15", "15:00", 900}, {"10", "10:00", 600}, {"5", "5:00", 300}, {"1", "1:00", 60}};
    case SportProfile::basketball:
        return {{"q12", "Q 12:00", 720}, {"q10", "Q 10:00", 600}, {"q8", "Q 8:00", 480}, {"ot5", "OT 5:00", 300}};
    case SportProfile::hockey: return {{"p20", "Period 20:00", 1200}, {"ot5", "OT 5:00", 300}};
    case SportProfile::football: return {{"q15", "Q 15:00", 900}, {"ot10", "OT 10:00", 600}};
    case SportProfile::soccer: return {{"h45", "Half 45:00", 2700}, {"et15", "ET 15:00", 900}};
    }
    return {};
}

// ---- observation -------------------------------------------------------------------------------

ClockState::Subscription ClockState::subscribe(Observer observer) {
    // Taking the next number each time keeps an old subscription from matching a later observer.
    const Subscription s = nextSubscription_++;
    observers_.emplace_back(s, std::move(observer));
    return s;
}

void ClockState::unsubscribe(Subscription subscription) {
    // An unknown or already removed number erases nothing.
    std::erase_if(observers_, [subscription](const auto& o) { return o.first == subscription; });
}

void ClockState::notify() {
    // A copy, so that observers may subscribe or unsubscribe while being told.
    const auto observers = observers_;
    // An observer removed during this round is still called in it; one added waits for the next.
    for (const auto& [s, observer] : observers)
        observer();
}

void ClockState::setRunning(bool running) {
    if (running_ == running) return;
    running_ = running;
    notify();
}

void ClockState::setDisplaySeconds(double seconds) {
    // Not a number never equals itself, so without the second test setting it repeatedly would
    // notify every time.
    const bool same = seconds == displaySeconds_ || (std::isnan(seconds) && std::isnan(displaySeconds_));
    if (same) return;
    displaySeconds_ = seconds;
    notify();
}

// ---- readouts ----------------------------------------------------------------------------------

namespace {
// Above this the tenths of a value no longer fit a 64-bit integer; such a clock shows dashes.
constexpr double kLargestShownSeconds = 9.0e17;

// Not a number fails the comparison and becomes 0 as well; infinity passes through and ends up as
// dashes.
double shownSeconds(double displaySeconds) { return displaySeconds >= 0 ? displaySeconds : 0; }

std::string printf2(const char* fmt, long long a, long long b) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}
std::string printf3(const char* fmt, long long a, long long b, long long c) {
    char buf[96];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}
} // namespace

std::string GameClockState::format(GameClockDisplayStyle style) const {
    const double s = shownSeconds(displaySeconds());
    // Must come before the casts below: converting a double beyond the integer's range is
    // undefined behaviour.
    if (!(s < kLargestShownSeconds)) {
        switch (style) {
        case GameClockDisplayStyle::mmSs: return "--:--";
        case GameClockDisplayStyle::hhMmSs: return "--:--:--";
        case GameClockDisplayStyle::tenths: return "--:--.-";
        }
    }
    const auto whole = static_cast<long long>(s); // toward zero
    switch (style) {
    // Minutes are not wrapped at the hour: 3725 seconds read 62:05 here and 01:02:05 in the style
    // with hours.
    case GameClockDisplayStyle::mmSs: return printf2("%02lld:%02lld", whole / 60, whole % 60);
    case GameClockDisplayStyle::hhMmSs:
        return printf3("%02lld:%02lld:%02lld", whole / 3600, (whole / 60) % 60, whole % 60);
    case GameClockDisplayStyle::tenths:
        // Tenths are cut, not rounded: 75.48 gives 754, whose last digit makes 01:15.4.
        return printf3("%02lld:%02lld.%lld", whole / 60, whole % 60, static_cast<long long>(s * 10) % 10);
    }
    return {};
}

std::string ShotClockState::formatTenths() const {
    const double s = shownSeconds(displaySeconds());
    char buf[64];
    // Below ten seconds the tenths are rounded by printf, so 9.87 reads 9.9, where the tenths
    // style of the game clock shows 00:09.8.
    if (s < 10) {
        std::snprintf(buf, sizeof buf, "%.1f", s);
        return buf;
    }
    if (!(s < kLargestShownSeconds)) return "--";
    // From ten seconds up the fraction is cut: 24.9 reads 24.
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(s));
    return buf;
}

} // namespace qv

namespace qv::json {

template struct FieldCodec<PeriodPreset>;

} // namespace qv::json
