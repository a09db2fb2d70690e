/*
 * Runs one set of gate, compressor, limiter and imaging settings over blocks of up to a prepared
 * size. Control calls take one mutex, store the new value in a member and push it to the live
 * processors, so a state built later starts from the same settings. Preparing builds a complete
 * state aside and swaps it in, and the render call loads that pointer once and works on that state
 * alone. The bypass fader then decides whether a block is skipped, processed or cross-faded. A
 * block must fit the prepared size to be rendered.
 */
#include "engine/meters/MiniDawDynamicsAudioUnit.h"

#include <algorithm>
#include <cstring>

namespace qv {

// ---- registration -------------------------------------------------------------------------------

bool MiniDawDynamicsAudioUnit::registerInProcess() {
    // A function-local static is initialised once even when several threads arrive together, and
    // its result is kept: a registration that did not take stays false for later calls.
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
    state_.swap(makeStateLocked(0, 2)); // no process before prepare: a zero block size renders nothing
}

MiniDawDynamicsAudioUnit::~MiniDawDynamicsAudioUnit() = default;

std::unique_ptr<MiniDawDynamicsAudioUnit::State> MiniDawDynamicsAudioUnit::makeStateLocked(int maxFrames,
                                                                                           int channels) const {
    auto s = std::make_unique<State>();
    s->maxFrames = std::max(maxFrames, 0);
    const int ch = std::clamp(channels, 1, audio::AudioFormat::kMaxChannels);
    s->scratchL.assign(std::size_t(s->maxFrames), 0.0f);
    s->scratchR.assign(std::size_t(s->maxFrames), 0.0f);
    s->bypassFade.prepare(s->maxFrames, ch);
    // Rounds up so that a lone last channel gets a pair: 1 or 2 channels give one pair, 5 give
    // three. The clamp above keeps at least one, which lookAheadFrames relies on when it takes the
    // front pair.
    while (s->pairs.size() < std::size_t(ch + 1) / 2) {
        auto pair = std::make_unique<Pair>();
        pair->dynamics.apply(params_);
        pair->imaging.setImaging(imaging_);
        pair->dynamics.setSampleRate(sampleRate_);
        pair->imaging.setSampleRate(sampleRate_);
        s->pairs.push_back(std::move(pair));
    }
    return s;
}

void MiniDawDynamicsAudioUnit::applyDynamics(const MiniDawDynamics& params) {
    std::lock_guard lock(controlMutex_);
    // Kept as well as pushed, because makeStateLocked reads it when prepare replaces the pairs.
    params_ = params;
    for (auto& p : pairsLocked())
        p->dynamics.apply(params);
}

MiniDawDynamics MiniDawDynamicsAudioUnit::dynamics() const {
    std::lock_guard lock(controlMutex_);
    return params_;
}

void MiniDawDynamicsAudioUnit::setImaging(const MiniDawImaging& imaging) {
    std::lock_guard lock(controlMutex_);
    imaging_ = imaging;
    for (auto& p : pairsLocked())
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
    for (auto& p : pairsLocked()) {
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
    // The pairs are given the same rate, so the first answers for the rest.
    return pairsLocked().front()->dynamics.lookAheadFrames();
}

MiniDawDynamicsMeter MiniDawDynamicsAudioUnit::meter() const {
    if (bypass()) return MiniDawDynamicsMeter::idle();
    std::lock_guard lock(controlMutex_);
    MiniDawDynamicsMeter best;
    // The first pair is taken whatever its level. Otherwise inputs at or below the default -80 dB
    // would leave the gate and compressor flags at false. On a tie the earlier pair stays.
    bool first = true;
    for (const auto& p : pairsLocked()) {
        const auto m = p->dynamics.meters();
        if (first || m.inputDB > best.inputDB) best = {m.inputDB, m.gateOpen, m.compGR, m.gateOn, m.compOn};
        first = false;
    }
    return best;
}

audio::RetiredState MiniDawDynamicsAudioUnit::prepare(double sampleRate, int maxFrames, int channels) {
    std::lock_guard lock(controlMutex_);
    sampleRate_ = std::max(sampleRate, 1.0);
    // A fresh format starts from clean state, as when render resources are allocated.
    return state_.swap(makeStateLocked(std::max(maxFrames, 1), channels));
}

void MiniDawDynamicsAudioUnit::reset() {
    std::lock_guard lock(controlMutex_);
    // The settings and the bypass fade's position are left as they are.
    for (auto& p : pairsLocked()) {
        p->dynamics.reset();
        p->imaging.reset();
    }
}

// ---- render side --------------------------------------------------------------------------------
// The state a process call reads is swapped in whole by prepare and retired by the graph once the render
// thread has let go, so the render thread reads it without the control mutex.

void MiniDawDynamicsAudioUnit::runStages(State& s, float* const* channels, int channelCount, int frames) noexcept {
    // Channels beyond the prepared pairs stay untouched. With 3 channels, i = 1 takes channel 2 as
    // left, and 2 * 1 + 1 = 3 finds no right, so it runs as dual mono.
    const std::size_t pairs = std::min(s.pairs.size(), std::size_t(channelCount + 1) / 2);
    for (std::size_t i = 0; i < pairs; ++i) {
        Pair& p = *s.pairs[i];
        float* left = channels[2 * i];
        float* right;
        const bool dualMono = int(2 * i + 1) >= channelCount;
        if (dualMono) {
            // The stages write in place, so the right side needs its own copy; its result is
            // dropped. The copy fits because process rejects blocks longer than maxFrames.
            std::memcpy(s.scratchR.data(), left, sizeof(float) * std::size_t(frames));
            right = s.scratchR.data();
        } else {
            right = channels[2 * i + 1];
        }
        p.imaging.process(left, right, frames);
        p.dynamics.process(left, right, frames);
    }
}

void MiniDawDynamicsAudioUnit::flushLookAhead(State& s) noexcept {
    for (auto& p : s.pairs) {
        int remaining = p->dynamics.lookAheadFrames();
        while (remaining > 0) {
            // Goes in pieces the scratch can hold: 72 frames with maxFrames 32 run as 32, 32 and
            // 8. maxFrames must be above 0 or the loop would not advance; process's size check
            // ensures that.
            const int n = std::min(remaining, s.maxFrames);
            // Zeroed on each pass, since the previous one left processed output here.
            std::fill_n(s.scratchL.data(), n, 0.0f);
            std::fill_n(s.scratchR.data(), n, 0.0f);
            p->dynamics.process(s.scratchL.data(), s.scratchR.data(), n);
            remaining -= n;
        }
    }
}

void MiniDawDynamicsAudioUnit::process(float* const* channels, int channelCount, int frames) noexcept {
    State* s = state_.live();
    if (!s || frames < 1 || channelCount < 1 || frames > s->maxFrames) return;
    using Step = audio::BypassCrossfade::Step;
    // Asked once per accepted block, after the checks, so a rejected block does not advance the
    // fade.
    const Step step = s->bypassFade.next(bypass());
    switch (step) {
    case Step::skip: return;
    case Step::run: runStages(*s, channels, channelCount, frames); return;
    // The flush comes before the fade because the fade's callback runs the stages and would
    // otherwise bring out the old look-ahead.
    case Step::fadeIn: flushLookAhead(*s); [[fallthrough]];
    case Step::fadeOut:
        s->bypassFade.fade(channels, channelCount, frames, step == Step::fadeOut,
                           [s](float* const* ch, int count, int n) { runStages(*s, ch, count, n); });
        return;
    }
}

} // namespace qv
