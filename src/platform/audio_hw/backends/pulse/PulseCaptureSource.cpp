/*
 * Records from a server source and hands the samples to a consumer. start() connects, turns the
 * target into a source name by asking the server, then opens a stereo float stream on it; from
 * there the read callback delivers fragments on the loop thread until stop() or a stream failure.
 * An unexpected end reaches the consumer once through captureEnded, while failures during start
 * show only in its result and error(). The consumer has to outlive the capture, up to the return
 * of stop().
 */
#include "platform/audio_hw/backends/pulse/PulseCaptureSource.h"

namespace qv::audiohw {

namespace {

// Filled in by the query callbacks through their userdata pointer. It is reset between two
// queries, so that a found left from the first cannot pass for a result of the second.
struct Answer {
    bool done = false;
    bool found = false;
    std::string name;
    std::uint32_t index = PA_INVALID_INDEX;
    bool isMonitor = false;
};

} // namespace

PulseCaptureSource::PulseCaptureSource(CaptureTarget target) : target_(std::move(target)) {}

PulseCaptureSource::~PulseCaptureSource() {
    stop();
    connection_.close();
}

// A connection failure has its own text and takes precedence over the numeric code; with neither,
// the string is empty.
std::string PulseCaptureSource::error() const {
    if (!connectError_.empty()) return connectError_;
    const int code = errorCode_.load(std::memory_order_relaxed);
    return code ? pa_strerror(code) : std::string();
}

bool PulseCaptureSource::ensureConnection() {
    if (connection_.ensureOpen("Quorvales Recorder", &connectError_)) return true;
    // Gives error() something to say even when the failed connection left no reason.
    if (connectError_.empty()) connectError_ = pa_strerror(PA_ERR_CONNECTIONREFUSED);
    return false;
}

// Each step asks the server once and waits for the answer; a missing entity ends with "No such entity".
bool PulseCaptureSource::resolveSource(std::string* source) {
    pa_context* c = connection_.context();
    Answer answer;
    auto sinkAnswer = [](pa_context*, const pa_sink_info* i, int eol, void* userdata) {
        auto* a = static_cast<Answer*>(userdata);
        if (eol == 0 && i) {
            // A sink is recorded through its monitor source. One without a monitor leaves the name
            // empty, which the check after the switch turns into an error.
            a->found = true;
            a->name = i->monitor_source_name ? i->monitor_source_name : "";
        }
    };
    const auto fail = [&](int code) {
        noteError(code ? code : PA_ERR_NOENTITY);
        return false;
    };
    switch (target_.kind) {
    case CaptureTarget::Kind::systemMix: {
        auto serverAnswer = [](pa_context*, const pa_server_info* i, void* userdata) {
            auto* a = static_cast<Answer*>(userdata);
            if (i && i->default_sink_name && *i->default_sink_name) {
                a->found = true;
                a->name = i->default_sink_name;
            }
        };
        if (!connection_.sync(pa_context_get_server_info(c, serverAnswer, &answer))) return fail(pa_context_errno(c));
        if (!answer.found) return fail(PA_ERR_NOENTITY);
        // Copied because the reset on the next line clears answer.name. With a default sink
        // "speakers", the second query looks that up and yields its monitor, say
        // "speakers.monitor".
        const std::string sink = answer.name;
        answer = {};
        if (!connection_.sync(pa_context_get_sink_info_by_name(c, sink.c_str(), sinkAnswer, &answer)) || !answer.found)
            return fail(PA_ERR_NOENTITY);
        break;
    }
    case CaptureTarget::Kind::application: {
        auto inputAnswer = [](pa_context*, const pa_sink_input_info* i, int eol, void* userdata) {
            auto* a = static_cast<Answer*>(userdata);
            if (eol == 0 && i) {
                a->found = true;
                // The stream tells only which sink it plays on; that sink's monitor is found by a
                // second query.
                a->index = i->sink;
            }
        };
        if (!connection_.sync(pa_context_get_sink_input_info(c, target_.stream, inputAnswer, &answer)) || !answer.found)
            return fail(PA_ERR_NOENTITY);
        const std::uint32_t sink = answer.index;
        answer = {};
        if (!connection_.sync(pa_context_get_sink_info_by_index(c, sink, sinkAnswer, &answer)) || !answer.found)
            return fail(PA_ERR_NOENTITY);
        break;
    }
    case CaptureTarget::Kind::inputDevice: {
        auto sourceAnswer = [](pa_context*, const pa_source_info* i, int eol, void* userdata) {
            auto* a = static_cast<Answer*>(userdata);
            if (eol == 0 && i) {
                a->found = true;
                a->name = i->name;
                // A monitor is refused as an input device, even when its name matches.
                a->isMonitor = !isInputDevice(*i);
            }
        };
        if (target_.device.empty() ||
            !connection_.sync(pa_context_get_source_info_by_name(c, target_.device.c_str(), sourceAnswer, &answer)) ||
            !answer.found || answer.isMonitor)
            return fail(PA_ERR_NOENTITY);
        break;
    }
    }
    if (answer.name.empty()) return fail(PA_ERR_NOENTITY);
    *source = answer.name;
    return true;
}

bool PulseCaptureSource::start(CaptureConsumer& consumer) {
    // While a capture is running this changes nothing: the consumer given here is not taken over.
    // A stream that has ended is cleared away by stop() first.
    if (stream_ && isRunning()) return true;
    stop();
    connectError_.clear();
    // Errors are reset after stop(), which may itself have noted one for the previous stream.
    noteError(0);
    frames_.store(0, std::memory_order_relaxed);
    if (!ensureConnection()) return false;

    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, kCaptureSampleRate, kCaptureChannels};
    pa_channel_map map;
    // The map has two channels and must match the format, so a kCaptureChannels other than 2 would
    // make pa_stream_new fail.
    pa_channel_map_init_stereo(&map);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    // Counted in bytes: 480 stereo frames, for example, would be 480 * 2 * 4 = 3840.
    attr.fragsize = kFragmentFrames * kCaptureChannels * sizeof(float);
    // The server may adjust the source's latency to suit the fragment size, but may not move the
    // stream to another source, so a later change of the default sink is not followed.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);

    connection_.lock();
    std::string source;
    bool ok = resolveSource(&source);
    if (ok) {
        stream_ = pa_stream_new(connection_.context(), "Quorvales capture", &format, &map);
        ok = stream_ != nullptr;
        if (!ok) noteError(pa_context_errno(connection_.context()));
    }
    if (ok) {
        // The consumer and callbacks are in place before connecting, since data and state changes
        // can arrive before the wait below ends.
        consumer_ = &consumer;
        endReported_.store(false, std::memory_order_relaxed);
        pa_stream_set_state_callback(stream_, &PulseCaptureSource::stateChanged, this);
        pa_stream_set_read_callback(stream_, &PulseCaptureSource::readable, this);
        // Narrows the sink's monitor to this one stream; libpulse requires it before the connect.
        if (target_.kind == CaptureTarget::Kind::application) pa_stream_set_monitor_stream(stream_, target_.stream);
        ok = pa_stream_connect_record(stream_, source.c_str(), &attr, flags) == 0;
        ok = ok && connection_.waitStreamReady(stream_);
        if (!ok)
            noteError(pa_context_errno(connection_.context()) ? pa_context_errno(connection_.context())
                                                              : PA_ERR_TIMEOUT);
    }
    // Set only once the stream is ready, so stateChanged does not report a failed connect as the
    // end of a capture.
    if (ok) running_.store(true, std::memory_order_release);
    connection_.unlock();
    if (!ok) {
        connection_.closeStream(stream_);
        consumer_ = nullptr;
    }
    return ok;
}

bool PulseCaptureSource::stop() {
    if (!stream_) return true;
    connection_.lock();
    const bool healthy = pa_stream_get_state(stream_) == PA_STREAM_READY;
    // An error noted when the stream failed is kept, as it is closer to the cause than what the
    // context says now.
    if (!healthy && !errorCode_.load(std::memory_order_relaxed)) {
        const int code = connection_.context() ? pa_context_errno(connection_.context()) : 0;
        noteError(code ? code : PA_ERR_BADSTATE);
    }
    connection_.unlock();
    // Silences the callbacks first: nothing reaches the consumer once this returns.
    connection_.closeStream(stream_);
    running_.store(false, std::memory_order_release);
    consumer_ = nullptr;
    return healthy;
}

// The capture thread: hands over every fragment the server has, without copying it here.
void PulseCaptureSource::readable(pa_stream* s, std::size_t, void* userdata) {
    auto* self = static_cast<PulseCaptureSource*>(userdata);
    constexpr std::size_t frameBytes = kCaptureChannels * sizeof(float);
    const void* data = nullptr;
    std::size_t bytes = 0;
    // A hole in the recording comes as null data with a size above 0, and is counted and dropped
    // like any fragment; silence_ is passed along for it. Size 0 means an empty buffer, which must
    // not be dropped.
    while (pa_stream_peek(s, &data, &bytes) == 0 && bytes > 0) {
        const std::size_t frames = bytes / frameBytes;
        if (self->consumer_)
            deliverCaptured(*self->consumer_, static_cast<const float*>(data), frames, self->silence_.data(),
                            kFragmentFrames);
        self->frames_.fetch_add(frames, std::memory_order_relaxed);
        // The data belongs to the stream's buffer and is invalid after this, so the consumer must
        // have finished with it by then.
        pa_stream_drop(s);
    }
}

void PulseCaptureSource::stateChanged(pa_stream* s, void* userdata) {
    auto* self = static_cast<PulseCaptureSource*>(userdata);
    const auto state = pa_stream_get_state(s);
    if (!PA_STREAM_IS_GOOD(state) && self->running_.load(std::memory_order_acquire)) {
        const int code = pa_context_errno(pa_stream_get_context(s));
        self->noteError(code ? code : (state == PA_STREAM_TERMINATED ? PA_ERR_KILLED : PA_ERR_UNKNOWN));
        // Stored after the error with release order, so a thread that reads false with acquire
        // also sees the code.
        self->running_.store(false, std::memory_order_release);
        if (self->consumer_ && !self->endReported_.exchange(true)) self->consumer_->captureEnded();
    }
    // Signalled on each state change, good or bad, so that the wait in start() can look at the
    // state again.
    self->connection_.signal();
}

} // namespace qv::audiohw
