/*
 * Runs a gate, compressor, make-up gain and look-ahead limiter over stereo blocks. Control calls
 * edit one master snapshot under the mutex, number it and publish it; the render thread adopts the
 * newest at the start of a block and keeps its own running state. One-shot resets travel as
 * counters compared with those last seen. The adopted sequence number flows back, telling the
 * control side which retired rings can be freed.
 */
#include "engine/dsp/MiniDawRealtimeDynamics.h"

#include <algorithm>
#include <cmath>

namespace qv {

// Gives 72 samples at 48000 Hz, and 66 at 44100 Hz (66.15 floored). The negated test also sends
// NaN to the minimum of 8, and the upper bound keeps the cast within int range.
int MiniDawRealtimeDynamics::lookAheadLength(double sampleRate) {
    const double len = std::floor(0.0015 * sampleRate);
    if (!(len >= 8.0)) return 8;
    return static_cast<int>(std::min(len, 16777216.0));
}

MiniDawRealtimeDynamics::MiniDawRealtimeDynamics()
    : control_{dsp::DynamicsSettings::make(params_, sampleRate_)}, mailbox_(control_) {
    // The render state starts with real settings, so they do not depend on a first message. Rings
    // stay null until a sample rate is set.
    rt_.settings = control_.settings;
    rings_.reserve(4);
}

MiniDawRealtimeDynamics::~MiniDawRealtimeDynamics() = default;

// ---- control side -------------------------------------------------------------------------------

void MiniDawRealtimeDynamics::apply(const MiniDawDynamics& params) {
    std::lock_guard lock(controlMutex_);
    const bool gateWasOn = params_.gateOn;
    // The settings are always those of params_ at this rate: a voice set up with the same dynamics as the
    // last one (every fire of a plain pad) need not work out its curves again.
    if (!(params == params_)) {
        params_ = params;
        control_.settings = dsp::DynamicsSettings::make(params_, sampleRate_);
    }
    if (!params.gateOn) {
        // Each counter tells the render thread to load the values set beside it, here a fully open
        // gate at unity gain.
        ++control_.gateGen;
        control_.gateGain = 1;
        control_.gateOpen = true;
        ++control_.meterGateGen;
        control_.meterGateOpen = 1;
        meterGateOpen_.store(1, std::memory_order_relaxed);
    } else if (!gateWasOn) {
        // Only the change from off to on shuts the gate. Applying new parameters while it is
        // already on leaves its gain and hold running, so an edit does not cut the sound.
        ++control_.gateGen;
        control_.gateGain = control_.settings.gate.floorGain;
        control_.gateOpen = false;
    }
    if (!params.compOn) {
        ++control_.compGen;
        meterCompGR_.store(0, std::memory_order_relaxed);
    }
    if (!params.limiterOn) ++control_.limGainGen;
    gateOn_.store(params.gateOn, std::memory_order_relaxed);
    compOn_.store(params.compOn, std::memory_order_relaxed);
    publishLocked();
}

void MiniDawRealtimeDynamics::setSampleRate(double rate) {
    std::lock_guard lock(controlMutex_);
    // Written so that NaN, which fails the comparison, becomes 1 as well.
    const double sr = rate >= 1.0 ? rate : 1.0;
    sampleRate_ = sr;
    control_.settings = dsp::DynamicsSettings::make(params_, sampleRate_);
    const int length = lookAheadLength(sr);
    if (length != ringLength_) {
        auto fresh = std::make_unique<Rings>();
        fresh->allocate(static_cast<std::size_t>(length));
        // publishLocked raises the sequence before it publishes, so seq + 1 is the number of the
        // first snapshot without these rings. It is at least 1, which keeps 0 free to mean
        // current.
        if (control_.rings) control_.rings->retiredAt = control_.seq + 1;
        control_.rings = fresh.get();
        rings_.push_back(std::move(fresh));
        ringLength_ = length;
        ++control_.limGainGen;
    }
    publishLocked();
}

void MiniDawRealtimeDynamics::reset() {
    std::lock_guard lock(controlMutex_);
    ++control_.gateGen;
    // The gate restarts at gain 0, not at the floor gain apply uses. With the gate off, process
    // puts it back to 1 on the first sample.
    control_.gateGain = 0;
    control_.gateOpen = false;
    ++control_.meterGateGen;
    control_.meterGateOpen = 0;
    ++control_.compGen;
    ++control_.limGainGen;
    ++control_.ringClearGen;
    ++control_.meterInputGen;
    // Stored here as well as through the counters, because the meters must read as reset even when
    // no further block runs.
    meterInputDB_.store(-80, std::memory_order_relaxed);
    meterGateOpen_.store(0, std::memory_order_relaxed);
    meterCompGR_.store(0, std::memory_order_relaxed);
    publishLocked();
}

void MiniDawRealtimeDynamics::collectGarbage() {
    std::lock_guard lock(controlMutex_);
    collectGarbageLocked();
}

MiniDawDynamics MiniDawRealtimeDynamics::params() const {
    std::lock_guard lock(controlMutex_);
    return params_;
}

std::size_t MiniDawRealtimeDynamics::heldRingSets() const {
    std::lock_guard lock(controlMutex_);
    return rings_.size();
}

int MiniDawRealtimeDynamics::lookAheadFrames() const { return adoptedRingLength_.load(std::memory_order_acquire); }

// Each value is loaded on its own, so one result can mix readings from two neighbouring blocks.
MiniDawRealtimeDynamics::Meters MiniDawRealtimeDynamics::meters() const {
    Meters m;
    m.inputDB = meterInputDB_.load(std::memory_order_relaxed);
    m.gateOpen = meterGateOpen_.load(std::memory_order_relaxed);
    m.compGR = meterCompGR_.load(std::memory_order_relaxed);
    m.gateOn = gateOn_.load(std::memory_order_relaxed);
    m.compOn = compOn_.load(std::memory_order_relaxed);
    return m;
}

void MiniDawRealtimeDynamics::publishLocked() {
    ++control_.seq;
    mailbox_.publish(control_);
    collectGarbageLocked();
}

void MiniDawRealtimeDynamics::collectGarbageLocked() {
    // Rings retired at sequence s are unreachable once the render thread has adopted a snapshot >= s:
    // snapshots only move forward and retired rings never come back.
    const std::uint64_t adopted = adoptedSeq_.load(std::memory_order_acquire);
    std::erase_if(rings_,
                  [adopted](const std::unique_ptr<Rings>& r) { return r->retiredAt != 0 && adopted >= r->retiredAt; });
}

// ---- render side --------------------------------------------------------------------------------

void MiniDawRealtimeDynamics::takeControl() noexcept {
    const Control* c = mailbox_.take();
    if (!c) return;
    RenderState& s = rt_;
    s.settings = c->settings;
    // Rings are swapped before the counters are handled, so a clear in the same snapshot reaches
    // the new set. The position returns to 0 because the old index could lie beyond a shorter
    // ring.
    if (c->rings != s.rings) {
        s.rings = c->rings;
        s.ringLength = s.rings ? s.rings->left.size() : 0;
        s.limPos = 0;
        adoptedRingLength_.store(static_cast<int>(s.ringLength), std::memory_order_release);
    }
    // Testing for inequality lets several skipped snapshots collapse into one reset that uses the
    // latest values.
    if (c->gateGen != s.seen.gateGen) s.gate = dsp::GateState{c->gateGain, c->gateOpen, 0};
    if (c->meterGateGen != s.seen.meterGateGen) s.meterGateOpen = c->meterGateOpen;
    if (c->compGen != s.seen.compGen) {
        s.compEnvLin = 0;
        s.meterCompGR = 0;
    }
    if (c->limGainGen != s.seen.limGainGen) s.limGain = 1;
    if (c->ringClearGen != s.seen.ringClearGen) {
        if (s.rings) s.rings->clear();
        s.limPos = 0;
    }
    if (c->meterInputGen != s.seen.meterInputGen) s.meterInputDB = -80;
    s.seen = *c;
    // Must stay last: once this release store is visible, a control call may free the old rings,
    // so nothing here may still point to them.
    adoptedSeq_.store(c->seq, std::memory_order_release);
}

void MiniDawRealtimeDynamics::process(float* left, float* right, int frames) noexcept {
    // Returning before takeControl leaves a waiting snapshot for the next real block, and keeps
    // the gate meter from dividing by zero.
    if (frames < 1) return;
    takeControl();
    RenderState& s = rt_;
    const dsp::DynamicsSettings& p = s.settings;
    const dsp::GateSettings& gate = p.gate;
    const dsp::CompressorSettings& comp = p.comp;
    const dsp::LimiterSettings& lim = p.limiter;
    const bool useLimiter = p.limiterOn && s.ringLength > 0;
    const float ceiling = lim.ceiling;
    // The lower bound avoids a division by zero when the floor gain is 1.
    const float openSpan = std::max(1.0f - gate.floorGain, 1e-6f);

    float* ringL = useLimiter ? s.rings->left.data() : nullptr;
    float* ringR = useLimiter ? s.rings->right.data() : nullptr;
    const std::size_t ringLength = s.ringLength;

    float largestInput = 0, opennessSum = 0, largestReduction = 0;
    for (int i = 0; i < frames; ++i) {
        float l = left[i], r = right[i];
        // Both channels share one detector level and one gain, so the stereo balance does not
        // shift.
        const float in = std::max(std::abs(l), std::abs(r));
        largestInput = std::max(largestInput, in);
        if (p.gateOn) {
            const float g = s.gate.step(in, gate);
            l *= g;
            r *= g;
            opennessSum += std::clamp((g - gate.floorGain) / openSpan, 0.0f, 1.0f);
        } else {
            s.gate.gain = 1;
            s.gate.open = true;
            opennessSum += 1;
        }

        if (p.compOn) {
            // The detector sees the signal after the gate, and make-up gain comes later, so it
            // does not drive the compressor.
            const float reduction = comp.step(s.compEnvLin, std::max(std::abs(l), std::abs(r)));
            if (reduction > 1e-4f) {
                const float g = dsp::CompressorSettings::gainOf(reduction);
                l *= g;
                r *= g;
                largestReduction = std::max(largestReduction, reduction);
            }
        }

        if (p.useMakeup) {
            l *= p.makeup;
            r *= p.makeup;
        }

        if (useLimiter) {
            // The slot still holds the pair written ringLength frames ago, so it must be read
            // before the new pair replaces it.
            const float dl = ringL[s.limPos], dr = ringR[s.limPos];
            ringL[s.limPos] = l * lim.drive;
            ringR[s.limPos] = r * lim.drive;
            // The peak includes the pair just written, which is output ringLength frames later;
            // this gives the gain time to fall first.
            const float peak = s.rings->push(std::max(std::abs(ringL[s.limPos]), std::abs(ringR[s.limPos])));
            if (++s.limPos == ringLength) s.limPos = 0;
            lim.step(s.limGain, peak);
            // The clamp holds the output to the ceiling even where the gain has not yet come down
            // far enough.
            l = std::clamp(dl * s.limGain, -ceiling, ceiling);
            r = std::clamp(dr * s.limGain, -ceiling, ceiling);
        }

        left[i] = l;
        right[i] = r;
    }

    // Smoothing is per block, not per second. From -80, a block peaking at 1.0 gives 0.35 * 0 +
    // 0.65 * -80 = -52. The 1e-12 bound keeps silence from reaching log10(0).
    s.meterInputDB = 0.35f * 20.0f * std::log10(std::max(largestInput, 1e-12f)) + 0.65f * s.meterInputDB;
    s.meterGateOpen = p.gateOn ? 0.3f * (opennessSum / static_cast<float>(frames)) + 0.7f * s.meterGateOpen : 1.0f;
    // Reduction shows at once when it grows and otherwise shrinks by 12% a block: 6 dB reads 5.28
    // after one quieter block.
    if (!p.compOn)
        s.meterCompGR = 0;
    else
        s.meterCompGR = largestReduction > s.meterCompGR ? largestReduction : 0.88f * s.meterCompGR;
    meterInputDB_.store(s.meterInputDB, std::memory_order_relaxed);
    meterGateOpen_.store(s.meterGateOpen, std::memory_order_relaxed);
    meterCompGR_.store(s.meterCompGR, std::memory_order_relaxed);
}

void MiniDawRealtimeDynamics::Rings::allocate(std::size_t length) {
    left.assign(length, 0.0f);
    right.assign(length, 0.0f);
    peakValue.assign(length, 0.0f);
    peakWrite.assign(length, 0);
    clear();
}

// Emptying the queue by its count is enough; old entries in the peak arrays are overwritten before
// they are read.
void MiniDawRealtimeDynamics::Rings::clear() noexcept {
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.end(), 0.0f);
    peakHead = peakCount = 0;
    writes = 0;
}

float MiniDawRealtimeDynamics::Rings::push(float magnitude) noexcept {
    const std::size_t n = peakValue.size();
    // Indices wrap by a subtraction, not a division: this runs for every sample of every voice.
    const auto wrap = [n](std::size_t i) { return i >= n ? i - n : i; };
    // First drop from the front what leaves the rings with this write (written n writes ago), so the
    // queue has room: with all n entries kept (n falling magnitudes in a row) the new one would land on
    // the oldest and the queue would lose its order, and with it the peak.
    while (peakCount > 0 && writes >= n && peakWrite[peakHead] <= writes - n) {
        peakHead = wrap(peakHead + 1);
        --peakCount;
    }
    // Drop from the back every entry the new one outlasts and outweighs, then add it.
    while (peakCount > 0 && peakValue[wrap(peakHead + peakCount - 1)] <= magnitude) --peakCount;
    const std::size_t back = wrap(peakHead + peakCount);
    peakValue[back] = magnitude;
    peakWrite[back] = writes;
    ++peakCount;
    ++writes;
    return peakValue[peakHead]; // magnitudes are never negative, so the zeros a ring starts with never win
}

} // namespace qv
