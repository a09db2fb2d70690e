#pragma once
// Gate, compressor, make-up gain and look-ahead limiter run block by block on the render thread.
//
// Threads: the render thread owns every piece of processing state and is the only caller of
// `process`. Control calls (`apply`, `setSampleRate`, `reset`, `collectGarbage`) come from any other
// thread; they are serialised by a control mutex the render thread never touches, and reach the
// render thread through a lock-free mailbox read at the start of each block, as settings derived from
// the parameters on the control side (dsp::DynamicsSettings). Limiter rings for a new
// rate are allocated by the control call and swapped in by the render thread; rings it no longer uses
// are freed by a later control call, never on the render thread. Meters leave through atomics.
// Destroy the processor only while no `process` call can run.
#include "engine/dsp/DynamicsMath.h"
#include "engine/dsp/RealtimeMailbox.h"
#include "model/audio_editor/MiniDawProcessing.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace qv {

class MiniDawRealtimeDynamics {
public:
    /// The channel strip's readout: smoothed input peak (dBFS), gate openness (0 ... 1), compressor gain
    /// reduction (dB, positive) and whether gate and compressor are on.
    struct Meters {
        float inputDB = -80;
        float gateOpen = 0;
        float compGR = 0;
        bool gateOn = false;
        bool compOn = false;
    };

    /// Look-ahead ring length for a rate: 1.5 ms, never fewer than 8 samples.
    static int lookAheadLength(double sampleRate);

    MiniDawRealtimeDynamics();
    ~MiniDawRealtimeDynamics();
    MiniDawRealtimeDynamics(const MiniDawRealtimeDynamics&) = delete;
    MiniDawRealtimeDynamics& operator=(const MiniDawRealtimeDynamics&) = delete;

    /// Control thread. New parameters for the next block; switching a stage off clears its state,
    /// switching the gate on starts it shut at its floor.
    void apply(const MiniDawDynamics& params);
    /// Control thread. Rate in Hz (at least 1). When the look-ahead length changes, zeroed rings of the
    /// new length are allocated here and swapped in at the next block (limiter gain back to 1).
    void setSampleRate(double rate);
    /// Control thread. Clears gate, compressor and limiter state, the rings and the meters.
    void reset();
    /// Control thread. Frees rings the render thread has let go of (every control call does this too).
    void collectGarbage();

    /// Any thread. The parameters last applied.
    MiniDawDynamics params() const;
    /// Any thread. The look-ahead delay in frames once the last rate change has reached the render
    /// thread (0 before any rate is set: the limiter is skipped).
    int lookAheadFrames() const;
    /// Any thread, lock-free.
    Meters meters() const;
    /// Control thread. Ring sets still allocated: the current one plus any the render thread may still hold.
    std::size_t heldRingSets() const;

    /// Render thread only. Processes `frames` samples of two channels in place; never allocates, locks
    /// or blocks.
    void process(float* left, float* right, int frames) noexcept;

private:
    struct Rings {
        std::vector<float> left, right;
        std::uint64_t retiredAt = 0; // first message sequence without these rings (0 = current)
        // The largest magnitude in both rings, kept as a monotonic queue of (write number, magnitude)
        // so the limiter does not scan the whole look-ahead on every sample. Render thread only.
        std::vector<float> peakValue;
        std::vector<std::uint64_t> peakWrite;
        std::size_t peakHead = 0, peakCount = 0;
        std::uint64_t writes = 0;

        void allocate(std::size_t length);
        void clear() noexcept;
        /// Records the magnitude of the pair just written; returns the largest magnitude in both rings.
        float push(float magnitude) noexcept;
    };

    // Everything the render thread needs, as one snapshot. One-shot state changes are generation
    // counters with the values they set, so a superseded snapshot loses nothing.
    struct Control {
        dsp::DynamicsSettings settings; // from params_ at sampleRate_
        Rings* rings = nullptr;
        std::uint64_t seq = 0;
        std::uint32_t gateGen = 0; // gate state := gateGain / gateOpen, hold 0
        float gateGain = 0;
        bool gateOpen = false;
        std::uint32_t meterGateGen = 0; // gate meter := meterGateOpen
        float meterGateOpen = 0;
        std::uint32_t compGen = 0;       // compressor envelope and its meter := 0
        std::uint32_t limGainGen = 0;    // limiter gain := 1
        std::uint32_t ringClearGen = 0;  // rings zeroed, position 0
        std::uint32_t meterInputGen = 0; // input meter := -80
    };

    // Render-thread state.
    struct RenderState {
        dsp::DynamicsSettings settings;
        Rings* rings = nullptr;
        std::size_t ringLength = 0;
        std::size_t limPos = 0;
        dsp::GateState gate;
        float compEnvLin = 0;
        float limGain = 1;
        float meterInputDB = -80;
        float meterGateOpen = 0;
        float meterCompGR = 0;
        Control seen; // generations already applied
    };

    void publishLocked();
    void collectGarbageLocked();
    void takeControl() noexcept;

    // Control side, under controlMutex_.
    mutable std::mutex controlMutex_;
    MiniDawDynamics params_;
    double sampleRate_ = 48000;
    Control control_;
    std::vector<std::unique_ptr<Rings>> rings_;
    int ringLength_ = 0;

    dsp::RealtimeMailbox<Control> mailbox_;
    std::atomic<std::uint64_t> adoptedSeq_{0};
    std::atomic<int> adoptedRingLength_{0};
    std::atomic<float> meterInputDB_{-80};
    std::atomic<float> meterGateOpen_{0};
    std::atomic<float> meterCompGR_{0};
    std::atomic<bool> gateOn_{false};
    std::atomic<bool> compOn_{false};

    RenderState rt_;
};

} // namespace qv
