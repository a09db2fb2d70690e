#include "engine/meters/MiniDawDynamicsAudioUnit.h"

#include <algorithm>
#include <cstring>

namespace qv {

// ---- registration -------------------------------------------------------------------------------

bool MiniDawDynamicsAudioUnit::registerInProcess() {
    static const bool registered = [] {
        EffectRegistry::shared().registerEffect(kComponentDescription, kRegisteredName, kRegisteredVersion,
                                                [] { return std::make_shared<MiniDawDynamicsAudioUnit>(); });
        return EffectRegistry::shared().isRegistered(kComponentDescription);
    }();
    return registered;
}

std::optional<MiniDawDynamicsAudioUnit::Node> MiniDawDynamicsAudioUnit::makeNode() {
    registerInProcess();
    auto node = EffectRegistry::shared().makeNode(kComponentDescription);
    if (!node) return std::nullopt;
    // The node holds the stage; share its ownership rather than keeping a bare pointer.
    auto* unit = dynamic_cast<MiniDawDynamicsAudioUnit*>(&node->processor());
    if (!unit) return std::nullopt;
    return Node{node, std::shared_ptr<MiniDawDynamicsAudioUnit>(node, unit)};
}

// ---- control side -------------------------------------------------------------------------------

MiniDawDynamicsAudioUnit::MiniDawDynamicsAudioUnit() {
    std::lock_guard lock(controlMutex_);
    addPairsLocked(1);
}

MiniDawDynamicsAudioUnit::~MiniDawDynamicsAudioUnit() = default;

void MiniDawDynamicsAudioUnit::addPairsLocked(std::size_t count) {
    while (pairs_.size() < count) {
        auto pair = std::make_unique<Pair>();
        pair->dynamics.apply(params_);
        pair->imaging.setImaging(imaging_);
        pair->dynamics.setSampleRate(sampleRate_);
        pair->imaging.setSampleRate(sampleRate_);
        pairs_.push_back(std::move(pair));
    }
}

void MiniDawDynamicsAudioUnit::applyDynamics(const MiniDawDynamics& params) {
    std::lock_guard lock(controlMutex_);
    params_ = params;
    for (auto& p : pairs_)
        p->dynamics.apply(params);
}

MiniDawDynamics MiniDawDynamicsAudioUnit::dynamics() const {
    std::lock_guard lock(controlMutex_);
    return params_;
}

void MiniDawDynamicsAudioUnit::setImaging(const MiniDawImaging& imaging) {
    std::lock_guard lock(controlMutex_);
    imaging_ = imaging;
    for (auto& p : pairs_)
        p->imaging.setImaging(imaging);
}

MiniDawImaging MiniDawDynamicsAudioUnit::imaging() const {
    std::lock_guard lock(controlMutex_);
    return imaging_;
}

bool MiniDawDynamicsAudioUnit::adoptWireFormat(const audio::AudioFormat& format) {
    if (!format.isFloat()) return false;
    std::lock_guard lock(controlMutex_);
    sampleRate_ = std::max(format.sampleRate(), 1.0);
    for (auto& p : pairs_) {
        p->dynamics.setSampleRate(sampleRate_);
        p->imaging.setSampleRate(sampleRate_);
    }
    return true;
}

double MiniDawDynamicsAudioUnit::sampleRate() const {
    std::lock_guard lock(controlMutex_);
    return sampleRate_;
}

int MiniDawDynamicsAudioUnit::lookAheadFrames() const {
    std::lock_guard lock(controlMutex_);
    return pairs_.front()->dynamics.lookAheadFrames();
}

MiniDawDynamicsMeter MiniDawDynamicsAudioUnit::meter() const {
    if (bypass()) return MiniDawDynamicsMeter::idle();
    std::lock_guard lock(controlMutex_);
    MiniDawDynamicsMeter best;
    bool first = true;
    for (const auto& p : pairs_) {
        const auto m = p->dynamics.meters();
        if (first || m.inputDB > best.inputDB) best = {m.inputDB, m.gateOpen, m.compGR, m.gateOn, m.compOn};
        first = false;
    }
    return best;
}

void MiniDawDynamicsAudioUnit::prepare(double sampleRate, int maxFrames, int channels) {
    std::lock_guard lock(controlMutex_);
    maxFrames_ = std::max(maxFrames, 1);
    const int ch = std::clamp(channels, 1, audio::AudioFormat::kMaxChannels);
    scratchL_.assign(std::size_t(maxFrames_), 0.0f);
    scratchR_.assign(std::size_t(maxFrames_), 0.0f);
    bypassFade_.prepare(maxFrames_, ch);
    sampleRate_ = std::max(sampleRate, 1.0);
    addPairsLocked(std::size_t(ch + 1) / 2);
    // A fresh format starts from clean state, as when render resources are allocated.
    for (auto& p : pairs_) {
        p->dynamics.setSampleRate(sampleRate_);
        p->imaging.setSampleRate(sampleRate_);
        p->dynamics.reset();
        p->imaging.reset();
    }
}

void MiniDawDynamicsAudioUnit::reset() {
    std::lock_guard lock(controlMutex_);
    for (auto& p : pairs_) {
        p->dynamics.reset();
        p->imaging.reset();
    }
}

// ---- render side --------------------------------------------------------------------------------
// pairs_ and the scratch buffers change only in prepare, which never overlaps process, so the render
// thread reads them without the control mutex.

void MiniDawDynamicsAudioUnit::runStages(float* const* channels, int channelCount, int frames) noexcept {
    const std::size_t pairs = std::min(pairs_.size(), std::size_t(channelCount + 1) / 2);
    for (std::size_t i = 0; i < pairs; ++i) {
        Pair& p = *pairs_[i];
        float* left = channels[2 * i];
        float* right;
        const bool dualMono = int(2 * i + 1) >= channelCount;
        if (dualMono) {
            std::memcpy(scratchR_.data(), left, sizeof(float) * std::size_t(frames));
            right = scratchR_.data();
        } else {
            right = channels[2 * i + 1];
        }
        p.imaging.process(left, right, frames);
        p.dynamics.process(left, right, frames);
    }
}

void MiniDawDynamicsAudioUnit::flushLookAhead() noexcept {
    for (auto& p : pairs_) {
        int remaining = p->dynamics.lookAheadFrames();
        while (remaining > 0) {
            const int n = std::min(remaining, maxFrames_);
            std::fill_n(scratchL_.data(), n, 0.0f);
            std::fill_n(scratchR_.data(), n, 0.0f);
            p->dynamics.process(scratchL_.data(), scratchR_.data(), n);
            remaining -= n;
        }
    }
}

void MiniDawDynamicsAudioUnit::process(float* const* channels, int channelCount, int frames) noexcept {
    if (frames < 1 || channelCount < 1 || frames > maxFrames_) return;
    using Step = audio::BypassCrossfade::Step;
    const Step step = bypassFade_.next(bypass());
    switch (step) {
    case Step::skip: return;
    case Step::run: runStages(channels, channelCount, frames); return;
    case Step::fadeIn: flushLookAhead(); [[fallthrough]];
    case Step::fadeOut:
        bypassFade_.fade(channels, channelCount, frames, step == Step::fadeOut,
                         [this](float* const* ch, int count, int n) { runStages(ch, count, n); });
        return;
    }
}

} // namespace qv
