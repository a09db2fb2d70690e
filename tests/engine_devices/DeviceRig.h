#pragma once
// Helpers for the device and routing tests: dummy devices by uid, the engine's device enumeration run
// and delivered on demand, what a device channel received, and the tone measurements.
#include "audio_hw/AudioHwTestSupport.h"
#include "engine/EngineRig.h"

#include <numbers>

namespace qv::test {

inline audiohw::DummyDeviceConfig dummyDevice(std::string uid, std::string name, int outputs, int inputs = 0) {
    audiohw::DummyDeviceConfig c;
    c.uid = std::move(uid);
    c.name = std::move(name);
    c.outputChannels = outputs;
    c.inputChannels = inputs;
    c.sampleRate = 48000;
    c.bufferFrameSize = 256;
    return c;
}

/// Moves the engine clock on by `seconds` (no audio) and delivers any enumeration that fell due.
inline void advanceDevices(EngineRig& rig, double seconds) {
    rig.clock->advance(seconds);
    rig.engine->settleDeviceWork();
    rig.settle();
}

/// The enumeration the engine asks for when it is built (0.05 s later), delivered.
inline void firstEnumeration(EngineRig& rig) { advanceDevices(rig, 0.05); }

inline std::optional<audiohw::DeviceId> idOf(EngineRig& rig, const std::string& uid) {
    return audiohw::test::findUid(*rig.hardware, uid);
}

/// What device channel `c` of `device` received since the last clear.
inline std::vector<float> heard(EngineRig& rig, audiohw::DeviceId device, int c) {
    return rig.hardware->capture(device).at(std::size_t(c));
}

/// Peak amplitude of the `hz` component over [from, from + count).
inline double amplitudeAt(const std::vector<float>& x, std::size_t from, std::size_t count, double hz) {
    if (from + count > x.size()) return -1;
    return audiohw::test::toneAmplitude(x, from, count, hz, EngineRig::kRate);
}

} // namespace qv::test
