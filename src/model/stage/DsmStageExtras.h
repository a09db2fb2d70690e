#pragma once
// How the stage display (the downstage monitor) looks: its extra settings kept in the show
// options, reusable looks (typography and placement of the message, cue title and clock), and the
// enumerations whose raw values these records store. Unset fields mean the stage display's own value.
#include "model/json/FieldList.h"
#include "model/stage/DsmVideo.h"

#include <optional>
#include <string>

namespace qv {

enum class DsmClockScale { medium, large, fill };
enum class DsmMessagePlace { top, aboveClock, belowClock };
enum class DsmTypeface { sans, rounded, mono };
enum class DsmTextWeight { regular, medium, bold, heavy };
/// The stage display's live cue light; `automatic` ("auto") lets the display derive it from the show.
enum class DsmCueLight { automatic, standby, go, off };

/// Typography and placement of the three text elements, without any switch. All unset is the
/// stage display's built-in look. Positions are fractions of the stage (centre of the element).
struct DsmStageLook {
    std::optional<std::string> messagePlace; // raw value of DsmMessagePlace, kept as any text
    std::optional<std::string> messageTypeface;
    std::optional<std::string> messageWeight;
    std::optional<double> messageSize;
    std::optional<double> messageTracking;
    std::optional<std::string> titleTypeface;
    std::optional<std::string> titleWeight;
    std::optional<double> titleSize;
    std::optional<double> titleTracking;
    std::optional<std::string> clockTypeface;
    std::optional<std::string> clockWeight;
    std::optional<double> clockTracking;
    std::optional<double> clockPoints;
    std::optional<double> blockSpacing;
    std::optional<std::string> messageAlign;
    std::optional<std::string> titleAlign;
    std::optional<std::string> clockAlign;
    std::optional<double> messageX;
    std::optional<double> titleX;
    std::optional<double> clockX;
    std::optional<double> messageY;
    std::optional<double> titleY;
    std::optional<double> clockY;

    friend bool operator==(const DsmStageLook&, const DsmStageLook&) = default;
};

struct DsmStageExtras {
    bool showTimeOfDay = false;
    bool showProgress = false;
    bool showNext = false;
    double wrapYellowSec = 60;        // a counting-down game clock at or below this shows yellow
    double wrapRedSec = 15;           // checked before the yellow one
    std::optional<bool> wrapYellowOn; // unset counts as on
    std::optional<bool> wrapRedOn;
    std::optional<DsmClockScale> clockScale; // unset counts as medium
    std::optional<std::string> messagePlace;
    std::optional<std::string> messageTypeface;
    std::optional<std::string> messageWeight;
    std::optional<double> messageSize;
    std::optional<double> messageTracking;
    std::optional<double> blockSpacing;
    std::optional<double> titleSize;
    std::optional<std::string> titleTypeface;
    std::optional<std::string> titleWeight;
    std::optional<double> titleTracking;
    std::optional<std::string> clockTypeface;
    std::optional<std::string> clockWeight;
    std::optional<double> clockTracking;
    std::optional<double> clockPoints;
    std::optional<std::string> messageAlign; // "leading", "center" or "trailing", kept as any text
    std::optional<std::string> titleAlign;
    std::optional<std::string> clockAlign;
    std::optional<bool> showStageTitle; // unset counts as shown
    std::optional<double> messageY;
    std::optional<double> clockY;
    std::optional<double> titleY;
    std::optional<double> nextY;
    std::optional<double> messageX;
    std::optional<double> titleX;
    std::optional<double> clockX;

    /// Copies all 23 fields of `look` over the extras, unset ones included (they clear the field).
    /// A number that is not finite is taken as unset, so that the show stays savable.
    void applyLook(const DsmStageLook& look);
    /// The 23 look fields of these extras.
    DsmStageLook look() const;
    /// Limits both warning thresholds to 0…3600 seconds (not-a-number becomes 0); every edit of
    /// the extras does this when it stores them back.
    void clampWrapThresholds();

    friend bool operator==(const DsmStageExtras&, const DsmStageExtras&) = default;
};

// A stored number that is not finite reads as unset, so a bad file cannot place text at NaN.
std::optional<double> finiteOrUnset(std::optional<double> v);

} // namespace qv

template <> struct qv::json::EnumStrings<qv::DsmClockScale> {
    static constexpr std::array<std::pair<qv::DsmClockScale, std::string_view>, 3> items{
        {{qv::DsmClockScale::medium, "medium"},
         {qv::DsmClockScale::large, "large"},
         {qv::DsmClockScale::fill, "fill"}}};
};

template <> struct qv::json::EnumStrings<qv::DsmMessagePlace> {
    static constexpr std::array<std::pair<qv::DsmMessagePlace, std::string_view>, 3> items{
        {{qv::DsmMessagePlace::top, "top"},
         {qv::DsmMessagePlace::aboveClock, "aboveClock"},
         {qv::DsmMessagePlace::belowClock, "belowClock"}}};
};

template <> struct qv::json::EnumStrings<qv::DsmTypeface> {
    static constexpr std::array<std::pair<qv::DsmTypeface, std::string_view>, 3> items{
        {{qv::DsmTypeface::sans, "sans"}, {qv::DsmTypeface::rounded, "rounded"}, {qv::DsmTypeface::mono, "mono"}}};
};

template <> struct qv::json::EnumStrings<qv::DsmTextWeight> {
    static constexpr std::array<std::pair<qv::DsmTextWeight, std::string_view>, 4> items{
        {{qv::DsmTextWeight::regular, "regular"},
         {qv::DsmTextWeight::medium, "medium"},
         {qv::DsmTextWeight::bold, "bold"},
         {qv::DsmTextWeight::heavy, "heavy"}}};
};

template <> struct qv::json::EnumStrings<qv::DsmCueLight> {
    static constexpr std::array<std::pair<qv::DsmCueLight, std::string_view>, 4> items{
        {{qv::DsmCueLight::automatic, "auto"},
         {qv::DsmCueLight::standby, "standby"},
         {qv::DsmCueLight::go, "go"},
         {qv::DsmCueLight::off, "off"}}};
};

namespace qv::json {
/// The 23 fields a look shares with the extras, in the look's field order.
template <class T> constexpr auto stageLookFields() {
    return fieldList(
        opt("messagePlace", &T::messagePlace), opt("messageTypeface", &T::messageTypeface),
        opt("messageWeight", &T::messageWeight), opt("messageSize", &T::messageSize),
        opt("messageTracking", &T::messageTracking), opt("titleTypeface", &T::titleTypeface),
        opt("titleWeight", &T::titleWeight), opt("titleSize", &T::titleSize), opt("titleTracking", &T::titleTracking),
        opt("clockTypeface", &T::clockTypeface), opt("clockWeight", &T::clockWeight),
        opt("clockTracking", &T::clockTracking), opt("clockPoints", &T::clockPoints),
        opt("blockSpacing", &T::blockSpacing), opt("messageAlign", &T::messageAlign), opt("titleAlign", &T::titleAlign),
        opt("clockAlign", &T::clockAlign), opt("messageX", &T::messageX), opt("titleX", &T::titleX),
        opt("clockX", &T::clockX), opt("messageY", &T::messageY), opt("titleY", &T::titleY), opt("clockY", &T::clockY));
}
} // namespace qv::json

template <> struct qv::json::Fields<qv::DsmStageLook> {
    static constexpr auto list = stageLookFields<qv::DsmStageLook>();
};

template <> struct qv::json::Fields<qv::DsmStageExtras> {
    using T = qv::DsmStageExtras;
    static constexpr auto list =
        fieldList(orDefault("showTimeOfDay", &T::showTimeOfDay), orDefault("showProgress", &T::showProgress),
                  orDefault("showNext", &T::showNext), orDefault("wrapYellowSec", &T::wrapYellowSec),
                  orDefault("wrapRedSec", &T::wrapRedSec), opt("wrapYellowOn", &T::wrapYellowOn),
                  opt("wrapRedOn", &T::wrapRedOn), opt("clockScale", &T::clockScale),
                  opt("showStageTitle", &T::showStageTitle), opt("nextY", &T::nextY), stageLookFields<T>());
};

extern template struct qv::json::FieldCodec<qv::DsmStageLook>;

extern template struct qv::json::FieldCodec<qv::DsmStageExtras>;
