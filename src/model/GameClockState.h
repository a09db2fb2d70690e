#pragma once
// The live game and shot clocks, their readout texts, and the clock settings' enumerations with
// the sport profiles' period labels and built-in period lengths.
#include "model/json/FieldList.h"
#include "platform/core/Date.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv {

enum class GameClockDirection { countDown, countUp };
enum class GameClockDisplayStyle { mmSs, hhMmSs, tenths };
enum class SportProfile { generic, basketball, hockey, football, soccer };

/// The profile's period names in order; its first is the scoreboard's period label when applied.
std::vector<std::string> periodLabels(SportProfile profile);

/// A named period length; applying one sets the game clock's length.
struct PeriodPreset {
    std::string id; // unique within its sport's list only
    std::string label;
    double durationSec = 0;

    /// The sport's built-in presets, in button order.
    static std::vector<PeriodPreset> defaults(SportProfile profile);

    friend bool operator==(const PeriodPreset&, const PeriodPreset&) = default;
};

/// The state one clock shares with every view that shows it. Main thread only. Only changes of
/// `running` and `displaySeconds` notify; the other fields are bookkeeping of the clock operations.
/// The object is an identity (the store keeps one of each kind for the life of the process), so it
/// cannot be copied.
class ClockState {
public:
    using Observer = std::function<void()>;
    using Subscription = std::uint64_t;

    ClockState(const ClockState&) = delete;
    ClockState& operator=(const ClockState&) = delete;

    /// Calls `observer` after each change of `running` or `displaySeconds`.
    Subscription subscribe(Observer observer);
    /// Safe to call from inside a notification.
    void unsubscribe(Subscription subscription);

    bool running() const { return running_; }
    void setRunning(bool running);
    /// Seconds on display: time left when counting down, time gone when counting up.
    double displaySeconds() const { return displaySeconds_; }
    void setDisplaySeconds(double seconds);

    double durationSec;            // the length a count-down starts from
    std::optional<Date> startedAt; // the start of the current run; absent while stopped
    double accumulatedSec = 0;     // running time of earlier runs since the last reset

protected:
    explicit ClockState(double seconds) : durationSec(seconds), displaySeconds_(seconds) {}
    ~ClockState() = default;

private:
    void notify();

    bool running_ = false;
    double displaySeconds_;
    std::vector<std::pair<Subscription, Observer>> observers_;
    Subscription nextSubscription_ = 1;
};

class GameClockState final : public ClockState {
public:
    GameClockState() : ClockState(900) {}
    /// The readout of `displaySeconds` in `style`; negative or not-a-number values show as zero.
    std::string format(GameClockDisplayStyle style) const;
};

class ShotClockState final : public ClockState {
public:
    ShotClockState() : ClockState(24) {}
    /// "9.9" below ten seconds, whole seconds ("24") from ten on.
    std::string formatTenths() const;
};

} // namespace qv

template <> struct qv::json::EnumStrings<qv::GameClockDirection> {
    static constexpr std::array<std::pair<qv::GameClockDirection, std::string_view>, 2> items{
        {{qv::GameClockDirection::countDown, "countDown"}, {qv::GameClockDirection::countUp, "countUp"}}};
};

template <> struct qv::json::EnumStrings<qv::GameClockDisplayStyle> {
    static constexpr std::array<std::pair<qv::GameClockDisplayStyle, std::string_view>, 3> items{
        {{qv::GameClockDisplayStyle::mmSs, "mmSs"},
         {qv::GameClockDisplayStyle::hhMmSs, "hhMmSs"},
         {qv::GameClockDisplayStyle::tenths, "tenths"}}};
};

template <> struct qv::json::EnumStrings<qv::SportProfile> {
    static constexpr std::array<std::pair<qv::SportProfile, std::string_view>, 5> items{
        {{qv::SportProfile::generic, "generic"},
         {qv::SportProfile::basketball, "basketball"},
         {qv::SportProfile::hockey, "hockey"},
         {qv::SportProfile::football, "football"},
         {qv::SportProfile::soccer, "soccer"}}};
};

template <> struct qv::json::Fields<qv::PeriodPreset> {
    using T = qv::PeriodPreset;
    static constexpr auto list =
        fieldList(req("id", &T::id), req("label", &T::label), req("durationSec", &T::durationSec));
};

extern template struct qv::json::FieldCodec<qv::PeriodPreset>;
