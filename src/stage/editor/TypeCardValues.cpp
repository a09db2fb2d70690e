/*
 * Turns the optional, unchecked styling fields of the stage extras into definite values for the
 * type card's controls. typeCardFields() maps a target to its member pointers, and the getters
 * read through that map, so one set of functions serves the message, the cue and the clock. Each
 * getter takes a usable stored value first and otherwise falls back to the target's default, which
 * for some fields depends on another field such as the place, the alignment or the clock scale.
 * Nothing here writes to the extras or keeps state.
 */
#include "stage/editor/TypeCardValues.h"

#include <algorithm>
#include <cmath>

#include "model/detail/Finite.h"
#include "model/json/JsonFwd.h"
#include "stage/dsm/DsmValueText.h"

namespace qv {

namespace {

// Unset and unknown texts both end as "no value", which lets each caller add its own default with
// value_or.
template <class E> std::optional<E> parsed(const std::optional<std::string>& stored) {
    return json::fromRaw<E>(stored.value_or(std::string()));
}

std::optional<double> finiteStored(const std::optional<double>& v) { return finiteOrUnset(v); }

/// A size that cannot be drawn counts as unset.
std::optional<double> usableSize(const std::optional<double>& v) {
    // 0, −5, NaN and infinity all become unset here, so the caller's default size is used instead
    // of a clamped one.
    return v && std::isfinite(*v) && *v > 0 ? v : std::nullopt;
}

} // namespace

// The members are filled in by position. Typeface and weight share a type, as do the four numbers,
// so the compiler would not notice two of them swapped; keep the order of TypeCardFields.
TypeCardFields typeCardFields(TypeTarget target) {
    using X = DsmStageExtras;
    switch (target) {
    case TypeTarget::message:
        return {&X::messageTypeface, &X::messageWeight, &X::messageSize, &X::messageTracking,
                &X::messageX,        &X::messageY,      &X::messageAlign};
    case TypeTarget::cue:
        return {&X::titleTypeface, &X::titleWeight, &X::titleSize, &X::titleTracking,
                &X::titleX,        &X::titleY,      &X::titleAlign};
    // The clock leaves the switch and is answered by the last return, which also covers a value
    // outside the enum.
    case TypeTarget::clock: break;
    }
    return {&X::clockTypeface, &X::clockWeight, &X::clockPoints, &X::clockTracking,
            &X::clockX,        &X::clockY,      &X::clockAlign};
}

// typeCardSize() repeats the cue's and the clock's bounds as plain numbers, so a change here must
// be made there too.
TypeCardRange typeCardSizeRange(TypeTarget target) {
    switch (target) {
    case TypeTarget::message: return {20, 280};
    case TypeTarget::cue: return {18, 220};
    case TypeTarget::clock: break;
    }
    return {48, 520};
}

DsmTypeface typeCardTypeface(const DsmStageExtras& extras, TypeTarget target) {
    const DsmTypeface fallback = target == TypeTarget::clock ? DsmTypeface::mono : DsmTypeface::sans;
    return parsed<DsmTypeface>(extras.*typeCardFields(target).typeface).value_or(fallback);
}

DsmTextWeight typeCardWeight(const DsmStageExtras& extras, TypeTarget target) {
    const DsmTextWeight fallback = target == TypeTarget::cue ? DsmTextWeight::medium : DsmTextWeight::bold;
    return parsed<DsmTextWeight>(extras.*typeCardFields(target).weight).value_or(fallback);
}

DsmMessagePlace typeCardPlace(const DsmStageExtras& extras) {
    return parsed<DsmMessagePlace>(extras.messagePlace).value_or(DsmMessagePlace::aboveClock);
}

double typeCardPlaceY(DsmMessagePlace place) {
    switch (place) {
    case DsmMessagePlace::top: return 0.18;
    case DsmMessagePlace::belowClock: return 0.72;
    case DsmMessagePlace::aboveClock: break;
    }
    return 0.4;
}

// The message's size passes through even beyond its slider: a stored 600 stays 600, while for the
// cue it becomes 220 and for the clock 520.
double typeCardSize(const DsmStageExtras& extras, TypeTarget target) {
    const auto stored = usableSize(extras.*typeCardFields(target).size);
    switch (target) {
    case TypeTarget::message: return stored.value_or(168);
    case TypeTarget::cue: return std::clamp(stored.value_or(56), 18.0, 220.0);
    case TypeTarget::clock: break;
    }
    // An explicit size wins over the clock scale; the scale counts only while the size is unset or
    // unusable.
    if (stored) return std::clamp(*stored, 48.0, 520.0);
    switch (extras.clockScale.value_or(DsmClockScale::medium)) {
    case DsmClockScale::large: return 104;
    case DsmClockScale::fill: return 280;
    case DsmClockScale::medium: break;
    }
    return 72;
}

double typeCardTracking(const DsmStageExtras& extras, TypeTarget target) {
    // A finite value beyond the limits is pulled to the nearer one, so 30 gives 24; NaN and
    // infinity give 0.
    return detail::clampOr(finiteStored(extras.*typeCardFields(target).tracking).value_or(0), -2, 24, 0);
}

double typeCardHorizontal(const DsmStageExtras& extras, TypeTarget target) {
    const TypeCardFields f = typeCardFields(target);
    // The stored position is not clamped, so 1.5 is returned as it is and the slider limits its
    // own knob.
    if (const auto x = finiteStored(extras.*f.x)) return *x;
    const std::string align = (extras.*f.align).value_or(std::string());
    if (align == "leading") return 0.22;
    if (align == "trailing") return 0.78;
    return 0.5;
}

double typeCardVertical(const DsmStageExtras& extras, TypeTarget target) {
    // Once a Y is stored the message's place no longer affects the result.
    if (const auto y = finiteStored(extras.*typeCardFields(target).y)) return *y;
    switch (target) {
    case TypeTarget::message: return typeCardPlaceY(typeCardPlace(extras));
    case TypeTarget::cue: return 0.34;
    case TypeTarget::clock: break;
    }
    return 0.54;
}

QString typeCardWholeText(double value) { return QString::fromStdString(dsmValueText(value)); }

QString typeCardTrackingText(double value) {
    // Adding 0 turns a negative zero positive; a value that rounds to zero shows without its sign.
    const QString text = QString::asprintf("%.1f", value + 0.0);
    // −0.04 is formatted as "-0.0" and shown as "0.0"; −0.05 and beyond are not zero at one
    // decimal in the same way and keep their sign when the text does.
    return text == QStringLiteral("-0.0") ? QStringLiteral("0.0") : text;
}

} // namespace qv
