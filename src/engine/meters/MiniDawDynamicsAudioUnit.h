#pragma once
// The realtime dynamics unit: the imaging stage followed by the gate / compressor / make-up / limiter
// stage, hosted in the graph like any other effect. It is registered once per process in the
// in-process effect registry under its component description ("aufx", "cDyn", "Qvls") and nodes are
// made through the registry (makeNode).
//
// Channels: the stages work on pairs. A stereo connection is one pair; a wider connection (house
// channels) runs one pair of processors per channel pair, all with the same settings; a lone last
// channel (or a mono connection) is processed as dual mono.
//
// Bypass (the node's, which is the stage's): bypassed blocks are left untouched; the block in which it
// switches is cross-faded, and coming back the limiter's look-ahead is flushed with silence first, so
// nothing from before the bypass is heard.
//
// Threads: `process` on the render thread only; it never allocates, locks or blocks (the processors
// take their settings from lock-free mailboxes and publish meters through atomics). Settings, reset
// and meter reads come from any other thread. `prepare` may allocate and may run while `process` does:
// it builds the pairs and scratch memory for the new format aside and swaps them in whole.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/dsp/MiniDawRealtimeDynamics.h"
#include "engine/dsp/MiniDawRealtimeImaging.h"
#include "engine/meters/EffectRegistry.h"
#include "engine/meters/MiniDawDynamicsMeter.h"
#include "model/audio_editor/MiniDawProcessing.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/BypassCrossfade.h"
#include "platform/audio/EffectNode.h"
#include "platform/audio/EffectProcessor.h"

namespace qv {

class MiniDawDynamicsAudioUnit final : public audio::EffectProcessor {
public:
    static constexpr const char* kRegisteredName = "Quorvales:MiniDawDynamics";
    static constexpr std::uint32_t kRegisteredVersion = 1;
    static constexpr EffectComponentDescription kComponentDescription{kEffectComponentType, fourCC("cDyn"),
                                                                      fourCC("Qvls"), 0, 0};

    /// A node hosting a fresh unit, and the unit itself.
    struct Node {
        std::shared_ptr<audio::EffectNode> node;
        std::shared_ptr<MiniDawDynamicsAudioUnit> unit;
    };

    /// Registers the unit in the process's effect registry (the first call only; later calls do
    /// nothing). Any non-render thread. True once the unit is registered.
    static bool registerInProcess();
    /// Registers (once) and makes a node with a new, independent unit through the registry; nothing
    /// when the registry does not give a node hosting this unit. Main thread (graph set-up).
    static std::optional<Node> makeNode();

    /// One stereo pair of processors at 48000 Hz with neutral imaging and every dynamics stage off.
    MiniDawDynamicsAudioUnit();
    ~MiniDawDynamicsAudioUnit() override;

    // ---- settings (any non-render thread; picked up at the next block) ----
    /// Gate, compressor, make-up and limiter settings for every pair.
    void applyDynamics(const MiniDawDynamics& params);
    MiniDawDynamics dynamics() const;
    /// Imaging settings for every pair (neutral leaves the signal untouched).
    void setImaging(const MiniDawImaging& imaging);
    MiniDawImaging imaging() const;
    /// Adopts the rate of the format it will be connected with (before connecting). False, with
    /// nothing changed, for a format that is not float.
    bool adoptWireFormat(const audio::AudioFormat& format);
    /// The processors' rate (Hz).
    double sampleRate() const;
    /// The limiter's delay in frames once a rate has reached the render thread (it delays the signal
    /// only while the limiter is on). Not reported as latency: the chains it sits in do not
    /// compensate, and 1.5 ms is below what an operator hears.
    int lookAheadFrames() const;

    // ---- meters (any thread, lock-free) ----
    /// The strip's readout: the idle meter while bypassed; otherwise the pair with the loudest input.
    MiniDawDynamicsMeter meter() const;

    // ---- audio::EffectProcessor ----
    /// Builds fresh pairs and scratch memory for `channels` at the rate (the graph calls it when the
    /// node's format changes); returns the set replaced, which a process call may still be using.
    audio::RetiredState prepare(double sampleRate, int maxFrames, int channels) override;
    /// Render thread only.
    void process(float* const* channels, int channelCount, int frames) noexcept override;
    /// Clears every processor's state (gate, envelopes, look-ahead and delay rings, filters, meters).
    /// Safe while rendering: it takes effect at the next block.
    void reset() override;
    int latencyFrames() const override { return 0; }

private:
    struct Pair {
        MiniDawRealtimeImaging imaging;
        MiniDawRealtimeDynamics dynamics;
    };
    // What process renders with, for one format.
    struct State {
        std::vector<std::unique_ptr<Pair>> pairs;
        audio::BypassCrossfade bypassFade;
        std::vector<float> scratchL, scratchR;
        int maxFrames = 0;
    };

    std::unique_ptr<State> makeStateLocked(int maxFrames, int channels) const;
    static void runStages(State& s, float* const* channels, int channelCount, int frames) noexcept;
    static void flushLookAhead(State& s) noexcept;
    /// Control side, under the mutex: the pairs last published.
    std::vector<std::unique_ptr<Pair>>& pairsLocked() const { return state_.owned()->pairs; }

    // Control side. The state is swapped only in prepare, under the mutex.
    mutable std::mutex controlMutex_;
    MiniDawDynamics params_;
    MiniDawImaging imaging_;
    double sampleRate_ = 48000;
    audio::RenderState<State> state_;
};

} // namespace qv
