/*
 * Records a PulseAudio source into one float vector per channel, so that tests can examine the
 * samples. start() opens the connection and connects a record stream; from then on readable()
 * appends each fragment and signals, which lets the waiting methods test their condition again.
 * The recorded data is shared with that callback, so the other methods read it under the
 * connection's lock. finish() closes the stream and connection first and then gives the data away.
 */
#include "pulse/MonitorRecorder.h"

#include "pulse/PulseTestSupport.h"

namespace qv::audiohw::test {

MonitorRecorder::~MonitorRecorder() { finish(); }

bool MonitorRecorder::start(const std::string& source, const pa_channel_map& map, std::uint32_t rate,
                            std::string* error) {
    if (!connection_.open("Quorvales test recorder", error)) return false;
    const pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32NE, rate, map.channels};
    // Sized before the stream exists, because readable() takes the channel count from it.
    data_.assign(map.channels, {});
    connection_.lock();
    stream_ = pa_stream_new(connection_.context(), "monitor", &sampleFormat, &map);
    pa_stream_set_read_callback(stream_, &MonitorRecorder::readable, this);
    pa_stream_set_state_callback(
        stream_, [](pa_stream*, void* self) { static_cast<MonitorRecorder*>(self)->connection_.signal(); }, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    // Asks for fragments of 10 ms, so waits are checked often: at 48 kHz in stereo that is 480
    // frames of 8 bytes, 3840 bytes.
    attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(10 * PA_USEC_PER_MSEC, &sampleFormat));
    bool ok = pa_stream_connect_record(stream_, source.c_str(), &attr, PA_STREAM_ADJUST_LATENCY) == 0 &&
              connection_.waitUntil([this] { return pa_stream_get_state(stream_) != PA_STREAM_CREATING; },
                                    PulseConnection::kConnectTimeout) &&
              pa_stream_get_state(stream_) == PA_STREAM_READY;
    if (!ok && error) *error = pa_strerror(pa_context_errno(connection_.context()));
    connection_.unlock();
    return ok;
}

void MonitorRecorder::readable(pa_stream* s, std::size_t, void* userdata) {
    auto* self = static_cast<MonitorRecorder*>(userdata);
    const std::size_t channels = self->data_.size();
    const void* data = nullptr;
    std::size_t bytes = 0;
    // A peek that yields zero bytes means the buffer is empty and must not be followed by a drop.
    // Null data with a size is a hole, which is stored as zeros so that sample indexes keep
    // matching time.
    while (pa_stream_readable_size(s) > 0 && pa_stream_peek(s, &data, &bytes) == 0 && bytes > 0) {
        const std::size_t frames = bytes / (channels * sizeof(float));
        const auto* samples = static_cast<const float*>(data);
        for (std::size_t i = 0; i < frames; ++i)
            for (std::size_t c = 0; c < channels; ++c)
                self->data_[c].push_back(samples ? samples[i * channels + c] : 0.0f); // null = a hole
        pa_stream_drop(s);
    }
    self->connection_.signal();
}

bool MonitorRecorder::waitUntil(const std::function<bool(const Channels&)>& done, std::chrono::milliseconds timeout) {
    connection_.lock();
    const bool ok = connection_.waitUntil([&] { return done(data_); }, timeout);
    connection_.unlock();
    return ok;
}

std::optional<std::size_t> MonitorRecorder::waitForSound(int channel, std::chrono::milliseconds timeout) {
    std::optional<std::size_t> onset;
    // The result can be ignored: onset keeps what the last check found, which is nothing after a
    // timeout.
    waitUntil(
        [&](const Channels& data) {
            onset = measurableSound(data.at(std::size_t(channel)));
            return onset.has_value();
        },
        timeout);
    return onset;
}

std::optional<std::size_t> MonitorRecorder::soundSoFar(int channel) {
    connection_.lock();
    const auto onset = measurableSound(data_.at(std::size_t(channel)));
    connection_.unlock();
    return onset;
}

bool MonitorRecorder::waitForFrames(std::size_t frames, std::chrono::milliseconds timeout) {
    return waitUntil([&](const Channels& data) { return !data.empty() && data[0].size() >= frames; }, timeout);
}

std::size_t MonitorRecorder::frames() {
    connection_.lock();
    const std::size_t n = data_.empty() ? 0 : data_[0].size();
    connection_.unlock();
    return n;
}

MonitorRecorder::Channels MonitorRecorder::finish() {
    connection_.closeStream(stream_);
    connection_.close();
    // Moved out only once the connection is closed, so no callback can still be appending. The
    // member is left empty, and frames() then gives 0.
    return std::move(data_);
}

} // namespace qv::audiohw::test
