#pragma once
// What the type card shows and writes for each text block of the stage display: which stage-extras
// fields a target edits, what a control shows while its field is unset or holds an unknown text, and
// the value texts. Stored values come from show JSON unchecked (1e300, NaN, 0, −5): sizes that are not
// finite or not above 0 read as unset, positions and spacing that are not finite read as unset, and the
// texts saturate instead of overflowing.
#include <QString>

#include <optional>
#include <string>

#include "model/stage/DsmStageExtras.h"
#include "stage/editor/DsmEditorState.h"

namespace qv {

/// The stage-extras fields one target edits.
struct TypeCardFields {
    std::optional<std::string> DsmStageExtras::*typeface;
    std::optional<std::string> DsmStageExtras::*weight;
    std::optional<double> DsmStageExtras::*size;
    std::optional<double> DsmStageExtras::*tracking;
    std::optional<double> DsmStageExtras::*x;
    std::optional<double> DsmStageExtras::*y;
    std::optional<std::string> DsmStageExtras::*align; // read only
};
TypeCardFields typeCardFields(TypeTarget target);

/// The Size slider's range per target (the message 20…280, the cue 18…220, the clock 48…520).
struct TypeCardRange {
    double lo;
    double hi;
};
TypeCardRange typeCardSizeRange(TypeTarget target);
inline constexpr double kTypeCardSizeStep = 2;
inline constexpr TypeCardRange kTypeCardTrackingRange{-2, 16};
inline constexpr double kTypeCardTrackingStep = 0.5;
/// Positions are shown × 100 over this range, without steps.
inline constexpr TypeCardRange kTypeCardPositionRange{6, 94};

DsmTypeface typeCardTypeface(const DsmStageExtras& extras, TypeTarget target);
DsmTextWeight typeCardWeight(const DsmStageExtras& extras, TypeTarget target);
/// "top" and "belowClock" as stored, anything else above the clock.
DsmMessagePlace typeCardPlace(const DsmStageExtras& extras);
/// The message's vertical position for a place (0.18, 0.4, 0.72).
double typeCardPlaceY(DsmMessagePlace place);

/// The Size value: the message's unclamped; the cue's within 18…220; the clock's within 48…520, or from
/// the clock scale when unset (medium 72, large 104, fill 280).
double typeCardSize(const DsmStageExtras& extras, TypeTarget target);
/// The Spacing value, within −2…24 (unset 0).
double typeCardTracking(const DsmStageExtras& extras, TypeTarget target);
/// The horizontal position: the stored one, else from the alignment (leading 0.22, trailing 0.78, else 0.5).
double typeCardHorizontal(const DsmStageExtras& extras, TypeTarget target);
/// The vertical position: the stored one, else the message's from its place, the cue's 0.34, the clock's 0.54.
double typeCardVertical(const DsmStageExtras& extras, TypeTarget target);

/// A whole-number value text (Size; Vertical after × 100), rounded half away from zero and held within the
/// signed 64-bit range.
QString typeCardWholeText(double value);
/// The Spacing text, "%.1f" (never "-0.0" for zero).
QString typeCardTrackingText(double value);

} // namespace qv
