/*
 * Applies channel routing, delay, DC removal, high-pass, low-pass, width and gain, in that order,
 * to stereo blocks in place. Control calls derive complete settings under the mutex and publish
 * them; process adopts the newest before touching a sample. Filter and delay state belongs to the
 * render side, so a reset is requested through a counter.
 */
#include "engine/dsp/MiniDawRealtimeImaging.h"

#include <algorithm>

namespace qv {

// The delay is limited to cap - 1 because an offset of cap would wrap onto the sample just
// written.
MiniDawRealtimeImaging::MiniDawRealtimeImaging()
    : control_{dsp::ImagingSettings::make(imaging_, sampleRate_, cap - 1)}, mailbox_(control_), delayL_(cap, 0.0f),
      delayR_(cap, 0.0f) {}

void MiniDawRealtimeImaging::setImaging(const MiniDawImaging& imaging) {
    std::lock_guard lock(controlMutex_);
    imaging_ = imaging;
    publishLocked();
}

void MiniDawRealtimeImaging::setSampleRate(double rate) {
    std::lock_guard lock(controlMutex_);
    sampleRate_ = rate >= 1.0 ? rate : 1.0;
    publishLocked();
}

void MiniDawRealtimeImaging::reset() {
    std::lock_guard lock(controlMutex_);
    ++control_.resetGen;
    mailbox_.publish(control_);
}

MiniDawImaging MiniDawRealtimeImaging::imaging() const {
    std::lock_guard lock(controlMutex_);
    return imaging_;
}

void MiniDawRealtimeImaging::publishLocked() {
    control_.settings = dsp::ImagingSettings::make(imaging_, sampleRate_, cap - 1);
    mailbox_.publish(control_);
}

void MiniDawRealtimeImaging::takeControl() noexcept {
    const Control* c = mailbox_.take();
    if (!c) return;
    settings_ = c->settings;
    // The counter is part of every snapshot, so a reset still takes effect when a later settings
    // change replaces its message.
    if (c->resetGen != resetGen_) {
        resetGen_ = c->resetGen;
        std::fill(delayL_.begin(), delayL_.end(), 0.0f);
        std::fill(delayR_.begin(), delayR_.end(), 0.0f);
        write_ = 0;
        dcL_ = dcR_ = hpfL_ = hpfR_ = {};
        lpfL_ = lpfR_ = {};
    }
}

void MiniDawRealtimeImaging::process(float* left, float* right, int frames) noexcept {
    if (frames < 1) return;
    takeControl();
    const dsp::ImagingSettings& s = settings_;
    if (!s.active) return;

    constexpr int mask = cap - 1;
    for (int i = 0; i < frames; ++i) {
        auto [a, b] = dsp::routeChannels(s.channelMode, left[i], right[i]);
        // Both lines are written even with no delay set, so a delay switched on later finds recent
        // audio.
        delayL_[write_] = a;
        delayR_[write_] = b;
        // Masking wraps a negative index, which needs cap to be a power of two: position 5 with a
        // delay of 8 gives -3, read as cap - 3.
        if (s.delayLeft) a = delayL_[(write_ - s.delay) & mask];
        if (s.delayRight) b = delayR_[(write_ - s.delay) & mask];
        write_ = (write_ + 1) & mask;
        if (s.dcRemove) {
            a = dcL_.run(a, s.dcCoefficient);
            b = dcR_.run(b, s.dcCoefficient);
        }
        if (s.hpfOn) {
            a = hpfL_.run(a, s.hpfCoefficient);
            b = hpfR_.run(b, s.hpfCoefficient);
        }
        if (s.lpfOn) {
            a = lpfL_.run(a, s.lpfCoefficient);
            b = lpfR_.run(b, s.lpfCoefficient);
        }
        if (s.widthOn) dsp::applyWidth(a, b, s.width);
        if (!s.gains.nearUnity) {
            a *= s.gains.left;
            b *= s.gains.right;
        }
        left[i] = a;
        right[i] = b;
    }
}

} // namespace qv
