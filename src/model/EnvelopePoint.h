#pragma once
// One volume-automation point, shared by pad envelopes and Audio Editor clip envelopes.
#include "model/json/FieldList.h"
#include "platform/core/Uuid.h"

namespace qv {

struct EnvelopePoint {
    Uuid id = Uuid::random();
    double time = 0;  // seconds on the owner's timeline (for a pad: the file's own time)
    double level = 1; // linear gain, 1 = unity

    friend bool operator==(const EnvelopePoint&, const EnvelopePoint&) = default;
};

} // namespace qv

template <> struct qv::json::Fields<qv::EnvelopePoint> {
    using T = qv::EnvelopePoint;
    static T blank() { return {Uuid{}, 0, 1}; }
    static constexpr auto list = fieldList(req("id", &T::id), req("time", &T::time), req("level", &T::level));
};

extern template struct qv::json::FieldCodec<qv::EnvelopePoint>;
