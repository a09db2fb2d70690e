#include "engine/meters/MiniDawDynamicsMeterBus.h"

#include <cmath>
#include <cstddef>

namespace qv {
namespace {

// Rises show at once; falls cover 42 % of the remaining distance per reading and land when close.
float follow(float reading, float shown) {
    if (reading > shown) return reading;
    const float y = shown + (reading - shown) * 0.42f;
    return std::fabs(y - reading) < 0.04f ? reading : y;
}

// Nearest step, halves away from zero, so that sub-step jitter draws nothing.
float quantise(float v, float step) { return std::round(v / step) * step; }

// A fall smaller than half a step would round back to where it was and the meter would stall a step
// above its reading for good (an input meter 0.1 dB high); it lands on the reading instead.
float smooth(float reading, float shown, float step) {
    const float q = quantise(follow(reading, shown), step);
    return (q == shown && reading < shown) ? quantise(reading, step) : q;
}

} // namespace

MiniDawDynamicsMeterBus::MiniDawDynamicsMeterBus(QObject* parent) : QObject(parent) {}

void MiniDawDynamicsMeterBus::setMeters(const std::vector<MiniDawDynamicsMeter>& incoming) {
    std::vector<MiniDawDynamicsMeter> next;
    next.reserve(incoming.size());
    for (std::size_t i = 0; i < incoming.size(); ++i) {
        const MiniDawDynamicsMeter& in = incoming[i];
        const MiniDawDynamicsMeter prev = i < meters_.size() ? meters_[i] : MiniDawDynamicsMeter::idle();
        MiniDawDynamicsMeter m;
        m.inputDB = smooth(in.inputDB, prev.inputDB, 0.1f);
        m.gateOpen = smooth(in.gateOpen, prev.gateOpen, 0.02f);
        m.compGRDB = smooth(in.compGRDB, prev.compGRDB, 0.05f);
        m.gateEnabled = in.gateEnabled;
        m.compEnabled = in.compEnabled;
        next.push_back(m);
    }
    if (next == meters_) return;
    meters_ = std::move(next);
    emit metersChanged();
}

} // namespace qv
