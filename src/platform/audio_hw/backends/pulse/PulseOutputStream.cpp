#include "platform/audio_hw/backends/pulse/PulseOutputStream.h"

#include <atomic>
#include <cmath>
#include <cstdio>

namespace qv::audiohw {

PulseOutputStream::PulseOutputStream(std::shared_ptr<PulseAudioHardware> hardware, RenderSource& source,
                                     DeviceId device, int engineChannels)
    : OutputStreamBase(hardware, source, device, engineChannels), pulse_(*hardware) {}

PulseOutputStream::~PulseOutputStream() {
    stop();
    connection_.close();
}

// Opened on first start and kept for restarts; reopened when the server dropped it. The realtime
// request is made once per connection; a refusal is reported once per process.
bool PulseOutputStream::ensureConnection() {
    std::string error;
    bool opened = false;
    if (!connection_.ensureOpen("Quorvales", &error, &opened)) return false;
    if (!opened) return true;
    static std::atomic<bool> reported{false};
    if (!connection_.raiseLoopPriority(&error) && !reported.exchange(true))
        std::fprintf(stderr, "Quorvales: realtime priority for audio output refused (%s); using normal priority\n",
                     error.c_str());
    return true;
}

Status PulseOutputStream::startBackend(const DeviceInfo& info) {
    const auto map = pulse_.sinkChannelMap(info.id);
    if (!map) return kUnknownDevice;
    const int channels = deviceChannels();
    pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(std::lround(sampleRate())),
                        static_cast<std::uint8_t>(channels)};
    // The sink changed its layout since we listed it; the next list update brings the new one.
    if (!pa_sample_spec_valid(&sampleFormat) || map->channels != channels) return kBackendFailure;
    if (!ensureConnection()) return kBackendFailure;

    frameBytes_ = sizeof(float) * channels;
    interleaved_.assign(static_cast<std::size_t>(channels) * maxFramesPerBlock(), 0.0f);
    const auto block = static_cast<std::uint32_t>(maxFramesPerBlock() * frameBytes_);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = 3 * block;
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = block;
    attr.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);

    connection_.lock();
    stream_ = pa_stream_new(connection_.context(), "Quorvales output", &sampleFormat, &*map);
    bool ok = stream_ != nullptr;
    if (ok) {
        pa_stream_set_state_callback(stream_, &PulseOutputStream::stateChanged, this);
        pa_stream_set_write_callback(stream_, &PulseOutputStream::writeRequested, this);
        pa_stream_set_underflow_callback(stream_, &PulseOutputStream::underflow, this);
        pa_stream_set_moved_callback(stream_, &PulseOutputStream::moved, this);
        ok = pa_stream_connect_playback(stream_, info.uid.c_str(), &attr, flags, nullptr, nullptr) == 0;
    }
    ok = ok && connection_.waitStreamReady(stream_);
    connection_.unlock();
    return ok ? kOk : kBackendFailure;
}

void PulseOutputStream::stopBackend() { connection_.closeStream(stream_); }

// The audio thread: renders what the server asks for, in blocks no larger than the prepared one,
// through the preallocated interleaved buffer (pa_stream_write copies it into the server's memory).
void PulseOutputStream::writeRequested(pa_stream* s, std::size_t bytes, void* userdata) {
    auto* self = static_cast<PulseOutputStream*>(userdata);
    std::size_t frames = bytes / self->frameBytes_;
    const auto block = static_cast<std::size_t>(self->maxFramesPerBlock());
    while (frames > 0) {
        const std::size_t n = std::min(frames, block);
        self->renderInterleaved(self->interleaved_.data(), static_cast<int>(n));
        if (pa_stream_write(s, self->interleaved_.data(), n * self->frameBytes_, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        frames -= n;
    }
}

void PulseOutputStream::stateChanged(pa_stream* s, void* userdata) {
    auto* self = static_cast<PulseOutputStream*>(userdata);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s))) self->markStopped();
    self->connection_.signal();
}

// A server that moves streams anyway (its policy, or one that ignores the request not to) would carry
// this stream to a device nobody chose: it goes quiet there and reports stopped instead.
void PulseOutputStream::moved(pa_stream* s, void* userdata) {
    auto* self = static_cast<PulseOutputStream*>(userdata);
    if (pa_operation* op = pa_stream_cork(s, 1, nullptr, nullptr)) pa_operation_unref(op);
    self->markStopped();
}

void PulseOutputStream::underflow(pa_stream*, void* userdata) {
    static_cast<PulseOutputStream*>(userdata)->countUnderrun();
}

} // namespace qv::audiohw
