#pragma once
// The dynamics' stored keys: one list for a pad's cue effects and an Audio Editor channel, whose documents
// keep the same keys for the gate, the compressor and the limiter, and for a pad's imaging preset, which
// keeps the gate and the limiter with them. Only the make-up gain differs between the first two (each record
// has its own key for it). Each record splices these into its own field list; what it keeps of the values
// (ranges, older linear levels) it works out after the read.
#include "model/DynamicsParams.h"
#include "model/json/FieldList.h"

namespace qv::json {

/// The gate's fields, each absent one left at the record's default.
template <class T> constexpr auto gateFields() {
    return fieldList(orDefault("gateOn", &T::gateOn), orDefault("gateThreshold", &T::gateThreshold),
                     orDefault("gateAttackMs", &T::gateAttackMs), orDefault("gateHoldMs", &T::gateHoldMs),
                     orDefault("gateReleaseMs", &T::gateReleaseMs), orDefault("gateRangeDB", &T::gateRangeDB));
}

/// The gate's and the compressor's fields through the knee, each absent one left at the record's default.
template <class T> constexpr auto gateAndCompressorFields() {
    return fieldList(gateFields<T>(), orDefault("compOn", &T::compOn), orDefault("compThreshold", &T::compThreshold),
                     orDefault("compRatio", &T::compRatio), orDefault("compAttackMs", &T::compAttackMs),
                     orDefault("compReleaseMs", &T::compReleaseMs), orDefault("compKneeDB", &T::compKneeDB));
}

/// The limiter's fields.
template <class T> constexpr auto limiterFields() {
    return fieldList(orDefault("limiterOn", &T::limiterOn), orDefault("limiterThreshold", &T::limiterThreshold),
                     orDefault("limiterCeiling", &T::limiterCeiling),
                     orDefault("limiterReleaseMs", &T::limiterReleaseMs));
}

} // namespace qv::json
