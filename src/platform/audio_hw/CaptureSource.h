#pragma once
// Capture: a record stream from the sound server that hands its audio to a consumer. Every capture is
// float32, 48 kHz, stereo, interleaved, whatever the source's own format (the server converts).
// Three things can be captured: the whole mix of the default output, one application's playback
// stream, or an input device. No libpulse header is included here.
//
// Threads: "main" is the owner's thread; the "capture thread" is the backend's delivery thread (pulse:
// the source's own libpulse loop thread; dummy: the caller of pump(), or its clock thread).
#include <cstddef>
#include <cstdint>
#include <string>

namespace qv::audiohw {

inline constexpr int kCaptureSampleRate = 48000; // Hz
inline constexpr int kCaptureChannels = 2;

/// What to capture.
struct CaptureTarget {
    enum class Kind { systemMix, application, inputDevice };
    Kind kind = Kind::systemMix;
    /// application: the server's index of the application's playback stream (pulse: its sink input).
    std::uint32_t stream = 0;
    /// inputDevice: the device's uid (pulse: the source's name; a sink's monitor is refused).
    std::string device;

    static CaptureTarget systemMix() { return {}; }
    static CaptureTarget application(std::uint32_t stream) { return {Kind::application, stream, {}}; }
    static CaptureTarget inputDevice(std::string uid) { return {Kind::inputDevice, 0, std::move(uid)}; }
    bool operator==(const CaptureTarget&) const = default;
};

/// The receiving side of a capture.
class CaptureConsumer {
public:
    virtual ~CaptureConsumer() = default;
    /// Capture thread only; must not block, allocate, lock or do I/O (copy into a lock-free ring).
    /// `frames` interleaved stereo frames at kCaptureSampleRate; a gap the server lost arrives as silence.
    virtual void captured(const float* interleaved, std::size_t frames) noexcept = 0;
    /// Capture thread, at most once per start: the capture ended by itself (server gone, the
    /// application's stream ended or moved, the device removed). No `captured` follows; the source's
    /// error() says why. Must not block: note it and let the owner's thread act.
    virtual void captureEnded() noexcept = 0;
};

/// One capture. Made stopped; start and stop may alternate.
class CaptureSource {
public:
    virtual ~CaptureSource() = default;
    /// Main thread. Opens the record stream and starts delivering to `consumer`, which must outlive the
    /// capture (until stop or destruction). False, with error() set, when the server is not there, the
    /// target does not exist (no default output, the application's stream ended, no such input device)
    /// or the stream is refused. Starting a running source is true and changes nothing.
    virtual bool start(CaptureConsumer& consumer) = 0;
    /// Main thread. Ends the capture; once it returns no consumer call runs or follows. False, with
    /// error() set, when the stream had already failed or the server refused to end it cleanly: what was
    /// delivered before stays valid, and the consumer finishes its take all the same. Stopping a stopped
    /// source is true.
    virtual bool stop() = 0;
    /// Any thread. True from a successful start until stop, or until the capture ended by itself.
    virtual bool isRunning() const = 0;
    /// Main thread. The server's text for the last failure ("Connection terminated", "No such entity"…),
    /// empty when there was none since the last start.
    virtual std::string error() const = 0;
    /// Any thread. Frames delivered since the last start.
    virtual std::uint64_t deliveredFrames() const = 0;
};

/// Capture thread. Hands `frames` interleaved stereo frames to `consumer`; `data` null (a gap) is
/// delivered as silence from `silence`, which holds `silenceFrames` zero frames. Never allocates.
inline void deliverCaptured(CaptureConsumer& consumer, const float* data, std::size_t frames, const float* silence,
                            std::size_t silenceFrames) noexcept {
    if (data) {
        if (frames > 0) consumer.captured(data, frames);
        return;
    }
    while (frames > 0 && silenceFrames > 0) {
        const std::size_t n = frames < silenceFrames ? frames : silenceFrames;
        consumer.captured(silence, n);
        frames -= n;
    }
}

} // namespace qv::audiohw
