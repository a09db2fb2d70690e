#include "engine/dsp/MiniDawRealtimeImaging.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {

MiniDawRealtimeImaging::MiniDawRealtimeImaging() : mailbox_(Control{}), delayL_(cap, 0.0f), delayR_(cap, 0.0f) {}

void MiniDawRealtimeImaging::setImaging(const MiniDawImaging& imaging) {
    std::lock_guard lock(controlMutex_);
    control_.imaging = imaging;
    mailbox_.publish(control_);
}

void MiniDawRealtimeImaging::setSampleRate(double rate) {
    std::lock_guard lock(controlMutex_);
    control_.sampleRate = rate >= 1.0 ? rate : 1.0;
    mailbox_.publish(control_);
}

void MiniDawRealtimeImaging::reset() {
    std::lock_guard lock(controlMutex_);
    ++control_.resetGen;
    mailbox_.publish(control_);
}

MiniDawImaging MiniDawRealtimeImaging::imaging() const {
    std::lock_guard lock(controlMutex_);
    return control_.imaging;
}

void MiniDawRealtimeImaging::takeControl() noexcept {
    const Control* c = mailbox_.take();
    if (!c) return;
    imaging_ = c->imaging;
    sampleRate_ = c->sampleRate;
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
    const MiniDawImaging& im = imaging_;
    if (!im.needsProcess()) return;

    const double sr = sampleRate_;
    const double dt = 1.0 / std::max(sr, 1.0);

    int delay = 0;
    bool delayLeft = false, delayRight = false;
    if (dsp::delayActive(im.delayMs)) {
        delay = static_cast<int>(std::clamp(std::round(std::abs(im.delayMs) / 1000.0 * sr), 0.0, double(cap - 1)));
        delayRight = im.delayMs > 0.05 && delay > 0;
        delayLeft = im.delayMs < -0.05 && delay > 0;
    }
    const auto gains =
        dsp::ChannelGains::make(im.gainL, im.gainR, im.muteL, im.muteR, im.invertPhaseL, im.invertPhaseR);
    const bool widthOn = dsp::widthActive(im.width);
    const float width = dsp::clampedWidth(im.width);
    const double dcRC = 1.0 / (2.0 * std::numbers::pi * 15.0);
    const auto dcCoeff = static_cast<float>(dcRC / (dcRC + dt));
    const bool hpfOn = dsp::highPassActive(im.hpfHz);
    const float hpfCoeff = dsp::highPassCoefficient(im.hpfHz, dt);
    const bool lpfOn = dsp::lowPassActive(im.lpfHz);
    const float lpfCoeff = dsp::lowPassCoefficient(im.lpfHz, dt);

    constexpr int mask = cap - 1;
    for (int i = 0; i < frames; ++i) {
        auto [a, b] = dsp::routeChannels(im.channelMode, left[i], right[i]);
        delayL_[write_] = a;
        delayR_[write_] = b;
        if (delayLeft) a = delayL_[(write_ - delay) & mask];
        if (delayRight) b = delayR_[(write_ - delay) & mask];
        write_ = (write_ + 1) & mask;
        if (im.dcRemove) {
            a = dcL_.run(a, dcCoeff);
            b = dcR_.run(b, dcCoeff);
        }
        if (hpfOn) {
            a = hpfL_.run(a, hpfCoeff);
            b = hpfR_.run(b, hpfCoeff);
        }
        if (lpfOn) {
            a = lpfL_.run(a, lpfCoeff);
            b = lpfR_.run(b, lpfCoeff);
        }
        if (widthOn) dsp::applyWidth(a, b, width);
        if (!gains.nearUnity) {
            a *= gains.left;
            b *= gains.right;
        }
        left[i] = a;
        right[i] = b;
    }
}

} // namespace qv
