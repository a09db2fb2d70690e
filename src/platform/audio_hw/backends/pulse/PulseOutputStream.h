#pragma once
#include "platform/audio_hw/OutputStreamBase.h"
#include "platform/audio_hw/backends/pulse/PulseAudioHardware.h"

namespace qv::audiohw {

/// One playback stream on a sink, on a connection and loop thread of its own: that loop thread is the
/// stream's audio thread, and it renders in the write callback. The stream stays on its sink
/// (the server may not move it); when the sink goes away the stream dies and reports not running.
class PulseOutputStream final : public OutputStreamBase {
public:
    PulseOutputStream(std::shared_ptr<PulseAudioHardware> hardware, RenderSource& source, DeviceId device,
                      int engineChannels);
    ~PulseOutputStream() override;

private:
    Status startBackend(const DeviceInfo& info) override;
    void stopBackend() override;
    bool ensureConnection();

    // Loop thread, lock held.
    static void writeRequested(pa_stream* s, std::size_t bytes, void* self);
    static void stateChanged(pa_stream* s, void* self);
    static void underflow(pa_stream* s, void* self);
    static void moved(pa_stream* s, void* self);

    PulseAudioHardware& pulse_;
    PulseConnection connection_;
    pa_stream* stream_ = nullptr;
    std::vector<float> interleaved_; // one block of device frames, sized at start
    std::size_t frameBytes_ = 0;
};

} // namespace qv::audiohw
