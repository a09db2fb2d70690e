/*
 * Copies typography and placement between a look and the stage extras, and keeps the extras'
 * numbers usable. Both directions run through one helper and differ only in the function each
 * value passes through.
 */
#include "model/stage/DsmStageExtras.h"

#include "model/detail/Finite.h"
#include "model/json/FieldCodec.h"

#include <cmath>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace qv {

std::optional<double> finiteOrUnset(std::optional<double> v) { return v && std::isfinite(*v) ? v : std::nullopt; }

namespace {
// Copies the fields a look shares with the extras, each through `copied`.
template <class To, class From, class Copied> void copyLookFields(To& to, const From& from, Copied&& copied) {
    // Both lists come from one function template, so their entries match by position, and a field
    // added there is copied both ways.
    static constexpr auto lists = std::tuple(json::stageLookFields<To>(), json::stageLookFields<From>());
    json::forEachFieldAlong(lists, [&](std::string_view, const auto& toField, const auto& fromField) {
        to.*toField.member = copied(from.*fromField.member);
    });
}
} // namespace

void DsmStageExtras::applyLook(const DsmStageLook& look) {
    copyLookFields(*this, look, []<class V>(const std::optional<V>& v) {
        // Only the doubles can be non-finite; text passes unchanged.
        if constexpr (std::is_same_v<V, double>)
            return finiteOrUnset(v);
        else
            return v;
    });
}

DsmStageLook DsmStageExtras::look() const {
    DsmStageLook out;
    copyLookFields(out, *this, [](const auto& v) { return v; });
    return out;
}

void DsmStageExtras::clampWrapThresholds() {
    // Each threshold is limited by itself, so red may still exceed yellow.
    wrapYellowSec = detail::clampOr(wrapYellowSec, 0, 3600, 0);
    wrapRedSec = detail::clampOr(wrapRedSec, 0, 3600, 0);
}

} // namespace qv

namespace qv::json {

template struct FieldCodec<DsmStageLook>;
template struct FieldCodec<DsmStageExtras>;

} // namespace qv::json
