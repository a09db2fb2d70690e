/*
 * Plays one take file at a time on the default output device and notices when it ends. toggle()
 * tears down the current playback and begin() builds the next: the output stream prepares the
 * Playback, which makes a file stream at the device's rate and hands it to the reader, and
 * render() then pulls frames from that stream's ring. render() reports the end only through an
 * atomic flag, which a timer polls so that teardown and the change signal stay off the audio
 * thread.
 */
#include "platform/capture/TakeAudition.h"

#include "platform/audio/FileStream.h"
#include "platform/audio/StreamReader.h"
#include "platform/audio_hw/AudioHardware.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace qv::capture {

/// One take playing: the file streamed into a ring by the reader thread, the ring played by the output
/// stream's audio thread. A mono take plays on both sides. The ring is made at the rate the output's
/// stream is prepared at, and made again from where it had got to when the stream is prepared at another.
struct TakeAudition::Playback final : audiohw::RenderSource {
    std::shared_ptr<audio::AudioFile> file;
    audio::StreamReader* reader = nullptr;
    std::shared_ptr<audio::FileStream> stream;
    std::int64_t streamStart = 0; // the file frame the stream begins at
    std::unique_ptr<audiohw::OutputStream> output;
    std::atomic<bool> finished{false};

    void prepareToRender(double rate, int, int) override {
        if (stream && stream->outputRate() == rate) return;
        std::int64_t from = 0;
        if (stream) {
            // The read position counts frames at the old output rate, so it is scaled to file
            // frames and added to where that stream began. With a 44100 Hz file played at 48000
            // Hz, position 96000 is file frame 88200.
            const double fileRate = file->processingFormat().sampleRate();
            from = streamStart + std::llround(double(stream->readPosition()) * fileRate / stream->outputRate());
            stream->cancel();
        }
        from = std::clamp<std::int64_t>(from, 0, file->length());
        stream = from < file->length() ? audio::FileStream::make(file, from, file->length() - from, rate) : nullptr;
        streamStart = from;
        // Nothing is left to play or no stream could be made: render() gives silence and the flag
        // lets poll() end the audition.
        if (!stream) {
            finished.store(true, std::memory_order_release);
            return;
        }
        stream->prime(static_cast<std::int64_t>(audio::FileStream::kPrimeSeconds * rate));
        if (reader) reader->add(stream);
    }
    void render(float* const* channels, int channelCount, int frames, std::int64_t) noexcept override {
        if (!stream) {
            for (int c = 0; c < channelCount; ++c)
                std::fill(channels[c], channels[c] + frames, 0.0f);
            return;
        }
        const int fileChannels = stream->channelCount();
        // When the reader is behind, only what is readable is copied and consumed, so the take is
        // delayed and not skipped. With 512 frames asked and 200 readable, 312 frames of silence
        // follow.
        const auto n = static_cast<int>(std::min<std::int64_t>(frames, stream->readable()));
        const std::int64_t at = stream->readPosition();
        for (int c = 0; c < channelCount; ++c) {
            // Output channels past the file's last one repeat it, which puts a mono take on both
            // sides.
            const float* plane = stream->plane(std::min(c, fileChannels - 1));
            for (int i = 0; i < n; ++i)
                channels[c][i] = plane[(at + i) & stream->mask()];
            std::fill(channels[c] + n, channels[c] + frames, 0.0f);
        }
        stream->consume(n);
        if (stream->drained()) finished.store(true, std::memory_order_release);
    }
};

TakeAudition::TakeAudition(std::shared_ptr<audiohw::AudioHardware> hardware, QObject* parent)
    : QObject(parent), hardware_(std::move(hardware)), reader_(std::make_unique<audio::StreamReader>(1)) {
    poll_.setInterval(kPollInterval);
    connect(&poll_, &QTimer::timeout, this, &TakeAudition::poll);
}

TakeAudition::~TakeAudition() { end(); }

void TakeAudition::toggle(const std::string& id, const std::filesystem::path& file) {
    if (current_ == id) {
        stop();
        return;
    }
    // Uses end() and not stop(), so switching takes emits one change signal, after the new state
    // is set.
    end();
    if (begin(file))
        current_ = id;
    else
        current_.reset();
    if (current_) poll_.start();
    emit auditioningChanged();
}

void TakeAudition::stop() {
    const bool was = current_.has_value();
    end();
    current_.reset();
    if (was) emit auditioningChanged();
}

bool TakeAudition::begin(const std::filesystem::path& file) {
    if (!hardware_) hardware_ = audiohw::createAudioHardware();
    const auto device = hardware_->defaultOutputDevice();
    const auto info = device ? hardware_->deviceInfo(*device) : std::nullopt;
    if (!info || info->outputChannels < 1) return false;
    auto opened = audio::AudioFile::openForReading(file);
    if (!opened || opened->length() <= 0) return false;
    auto playback = std::make_unique<Playback>();
    playback->file = std::move(opened);
    playback->reader = reader_.get();
    playback->output = hardware_->openOutput(*playback, *device, 2);
    if (!playback->output) return false;
    // The stream is made in prepareToRender(), so a missing one after start() means the take
    // cannot play. The output refers to the playback and is stopped before that is destroyed.
    if (playback->output->start() != audiohw::kOk || !playback->stream) {
        playback->output->stop();
        if (playback->stream) playback->stream->cancel();
        return false;
    }
    playback_ = std::move(playback);
    return true;
}

void TakeAudition::end() {
    poll_.stop();
    if (!playback_) return;
    // The output stops first because render() reads the stream that is cancelled next.
    playback_->output->stop();
    if (playback_->stream) playback_->stream->cancel();
    playback_.reset();
}

// Only the playback that is current can end here, so a take that finishes never clears another.
void TakeAudition::poll() {
    if (!playback_) return;
    // An output that stopped running by itself also ends the audition, since render() would then
    // never set the flag.
    if (!playback_->finished.load(std::memory_order_acquire) && playback_->output->isRunning()) return;
    stop();
}

} // namespace qv::capture
