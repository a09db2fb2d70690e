#pragma once
// The mailbox between the house mix's meter tap and the main thread: the tap leaves the last block's
// RMS and peak of both channels (and, while the analyser wants one, 1024 left-channel samples); the
// main thread takes them 30 times a second.
//
// Threads: `tap` runs on the graph's tap-delivery thread (the engine's notifier, never the render
// thread); `take` and `setCapture` on the main thread. A mutex guards the fields and is held only for
// the copies (five scalars and at most 1024 samples), never while anything is computed.
#include <array>
#include <mutex>
#include <vector>

#include "platform/audio/PcmBuffer.h"

namespace qv {

class CueMeterMail {
public:
    /// Samples per analyser block.
    static constexpr int kSpectrumFrames = 1024;
    /// Frames measured per tap buffer, about (every k-th frame).
    static constexpr int kMeterPoints = 128;

    struct Snap {
        float rmsL = 0, rmsR = 0;
        float peakL = 0, peakR = 0;
        std::vector<float> samples; // a new analyser block, or empty
        double rate = 48000;
        bool fresh = false; // a buffer was measured since the last take
    };

    /// Tap thread. Measures one tap buffer (channel 0 left, channel 1 right or channel 0 again) and
    /// leaves the levels, its rate and, when capturing and the buffer holds 1024 frames or more, its
    /// first 1024 left samples. A buffer that is not float or holds no frames is ignored.
    void tap(const audio::PcmBuffer& buffer);

    /// Main thread. The last levels and rate, and whether they are new since the last take; the analyser
    /// block when one arrived since the last take.
    Snap take();
    /// Main thread. Whether the analyser wants blocks; switching it off discards a block not yet taken.
    void setCapture(bool capture);

private:
    std::mutex mutex_;
    float rmsL_ = 0, rmsR_ = 0, peakL_ = 0, peakR_ = 0;
    double rate_ = 48000;
    std::array<float, kSpectrumFrames> spec_{};
    bool specReady_ = false;
    bool fresh_ = false;
    bool capture_ = false;
};

} // namespace qv
