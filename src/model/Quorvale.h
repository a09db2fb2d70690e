#pragma once
// Cue stacks: ordered steps run with GO, each firing one pad of the show by the pad's id.
// Running a stack belongs to playback; these records only hold and code the settings.
#include "model/json/FieldList.h"
#include "platform/core/Uuid.h"

#include <optional>
#include <string>
#include <vector>

namespace qv {

/// What a stack does after a step has fired.
enum class StackContinueMode { stop, afterDelay, afterEnd };

/// What triggering a step again does while its pad still sounds.
enum class StackSecondTrigger { doNothing, restart, panicThis, panicAll };

struct StackStep {
    static constexpr double kMinBpm = 40;
    static constexpr double kMaxBpm = 300;
    static constexpr double kDefaultBpm = 120;

    Uuid id = Uuid::random();     // GO and auto-continue address the step by this, never by its cue number
    std::optional<Uuid> buttonId; // the pad the step fires
    std::string title;
    double preWait = 0;  // seconds between GO and firing
    double postWait = 0; // seconds after firing before an afterDelay step continues
    StackContinueMode continueMode = StackContinueMode::stop;
    bool armed = true; // GO passes over a disarmed step
    std::string notes;
    std::optional<std::string> cueNumber; // a label ("1", "2.5") with no behaviour
    std::optional<std::string> hotkey;
    bool flagged = false;
    bool fadeStopOthers = false; // other voices are released with a fade when the step starts
    StackSecondTrigger secondTrigger = StackSecondTrigger::doNothing;
    double bpm = kDefaultBpm; // kept within kMinBpm…kMaxBpm: set it through setBpm()

    /// A tempo limited to 40…300 BPM; a value that is not a number gives 120.
    static double clampedBpm(double bpm);
    void setBpm(double value) { bpm = clampedBpm(value); }
    /// The title a step made from a pad shows: the pad's, or "Untitled" for a pad without one.
    static std::string titleForPad(const std::string& padTitle) { return padTitle.empty() ? "Untitled" : padTitle; }

    friend bool operator==(const StackStep&, const StackStep&) = default;
};

/// One cue stack.
struct Quorvale {
    Uuid id = Uuid::random();
    std::string name;
    std::vector<StackStep> steps;                                    // in GO order
    StackContinueMode defaultContinueMode = StackContinueMode::stop; // given to steps added to this stack
    std::string notes;

    friend bool operator==(const Quorvale&, const Quorvale&) = default;
};

} // namespace qv

template <> struct qv::json::EnumStrings<qv::StackContinueMode> {
    static constexpr std::array<std::pair<qv::StackContinueMode, std::string_view>, 3> items{
        {{qv::StackContinueMode::stop, "stop"},
         {qv::StackContinueMode::afterDelay, "afterDelay"},
         {qv::StackContinueMode::afterEnd, "afterEnd"}}};
};

template <> struct qv::json::EnumStrings<qv::StackSecondTrigger> {
    static constexpr std::array<std::pair<qv::StackSecondTrigger, std::string_view>, 4> items{
        {{qv::StackSecondTrigger::doNothing, "doNothing"},
         {qv::StackSecondTrigger::restart, "restart"},
         {qv::StackSecondTrigger::panicThis, "panicThis"},
         {qv::StackSecondTrigger::panicAll, "panicAll"}}};
};

namespace qv::json {
/// A cue number is a label: text (trimmed; blank is none) or a whole number written in decimal. Any other
/// value reads as none and never fails the step.
struct CueNumberText {
    std::optional<std::string> decode(const ObjectReader& r, std::string_view key,
                                      const std::optional<std::string>&) const;
};
struct BpmInRange {
    static double read(double bpm, double) { return qv::StackStep::clampedBpm(bpm); }
};
} // namespace qv::json

template <> struct qv::json::Fields<qv::StackStep> {
    using T = qv::StackStep;
    static constexpr auto list = fieldList(
        req("id", &T::id), opt("buttonId", &T::buttonId), req("title", &T::title), orDefault("preWait", &T::preWait),
        orDefault("postWait", &T::postWait), orDefault("continueMode", &T::continueMode), orDefault("armed", &T::armed),
        orDefault("notes", &T::notes), opt("cueNumber", &T::cueNumber, CueNumberText{}), opt("hotkey", &T::hotkey),
        orDefault("flagged", &T::flagged), orDefault("fadeStopOthers", &T::fadeStopOthers),
        orDefault("secondTrigger", &T::secondTrigger), orDefault("bpm", &T::bpm, BpmInRange{}));
};

extern template struct qv::json::FieldCodec<qv::StackStep>;

template <> struct qv::json::Fields<qv::Quorvale> {
    using T = qv::Quorvale;
    static constexpr auto list =
        fieldList(req("id", &T::id), req("name", &T::name), orDefault("steps", &T::steps),
                  orDefault("defaultContinueMode", &T::defaultContinueMode), orDefault("notes", &T::notes));
};

extern template struct qv::json::FieldCodec<qv::Quorvale>;
