#include "platform/capture/SystemAudioCaptureWriter.h"

#include <chrono>
#include <cmath>

#include "platform/audio/AacFileWriter.h"
#include "platform/audio/AudioFileWriter.h"
#include "platform/capture/RecorderSampleProcessor.h"

namespace qv::capture {

namespace {

/// How long the writer rests when the ring is empty: short beside the ring's seconds of room.
constexpr auto kIdleWait = std::chrono::milliseconds(2);

std::string createText(const audio::AudioError& e) {
    return "The take file could not be created: " + (e.message.empty() ? std::string("unknown error") : e.message);
}

} // namespace

float SystemAudioCaptureWriter::smoothTowards(float current, float target) {
    return std::fabs(target - current) < 0.0005f ? target : current + (target - current) * 0.25f;
}

SystemAudioCaptureWriter::SystemAudioCaptureWriter(std::size_t ringFrames, std::shared_ptr<RecorderGainLinearBox> gain)
    : gain_(std::move(gain)), ring_(ringFrames), block_(kBlockFrames) {}

std::unique_ptr<SystemAudioCaptureWriter> SystemAudioCaptureWriter::create(const std::filesystem::path& wanted,
                                                                           RecordingFormat format,
                                                                           std::shared_ptr<RecorderGainLinearBox> gain,
                                                                           std::string* error, std::size_t ringFrames) {
    if (!gain) gain = std::make_shared<RecorderGainLinearBox>();
    std::unique_ptr<SystemAudioCaptureWriter> w{new SystemAudioCaptureWriter(ringFrames, gain)};
    audio::AudioError e;
    switch (format) {
    case RecordingFormat::m4aAAC:
        w->aac_ = audio::AacFileWriter::createDirect(wanted, kRecordingSampleRate, kRecordingAacBitRate, &e,
                                                     audio::M4aLayout::fragmented);
        if (w->aac_) w->path_ = w->aac_->target();
        break;
    case RecordingFormat::wavPCM:
    case RecordingFormat::aiffPCM:
        w->pcm_ = audio::AudioFileWriter::createDirect(
            wanted, format == RecordingFormat::wavPCM ? audio::AudioFileKind::wav24 : audio::AudioFileKind::aiff24,
            kRecordingChannels, kRecordingSampleRate, &e);
        if (w->pcm_) w->path_ = w->pcm_->target();
        break;
    }
    if (!w->pcm_ && !w->aac_) {
        if (error) *error = createText(e);
        return nullptr;
    }
    // The gain the operator set applies from the first frame; only later changes are smoothed.
    w->smoothGain_ = gain->load();
    w->thread_ = std::thread([raw = w.get()] { raw->run(); });
    return w;
}

SystemAudioCaptureWriter::~SystemAudioCaptureWriter() {
    if (!done_) finish();
    if (thread_.joinable()) thread_.join();
}

void SystemAudioCaptureWriter::setFailureHandler(std::function<void(const std::string&)> handler) {
    std::lock_guard lock(mutex_);
    failureHandler_ = std::move(handler);
}

void SystemAudioCaptureWriter::setMeter(std::shared_ptr<LevelMailbox> mailbox) {
    std::lock_guard lock(mutex_);
    meter_ = std::move(mailbox);
}

bool SystemAudioCaptureWriter::push(const float* interleavedStereo, std::size_t frames) noexcept {
    if (!accepting_.load(std::memory_order_acquire)) return false;
    const std::size_t taken = ring_.pushSome(reinterpret_cast<const StereoFrame*>(interleavedStereo), frames);
    return taken == frames;
}

void SystemAudioCaptureWriter::report(const std::string& message) {
    {
        std::lock_guard lock(mutex_);
        if (reported_.load()) return;
        reportedMessage_ = message;
    }
    accepting_.store(false, std::memory_order_release);
    reported_.store(true, std::memory_order_release);
}

void SystemAudioCaptureWriter::run() {
    for (;;) {
        const std::size_t n = ring_.popSome(block_.data(), block_.size());
        if (n > 0) {
            if (failure_.empty() && command_.load(std::memory_order_acquire) != Command::cancel) {
                std::string why;
                if (!writeBlock(n, why)) fail(why);
            }
            continue;
        }
        // Only once what was queued before it is written does a reported failure end the take.
        if (failure_.empty() && reported_.load(std::memory_order_acquire)) {
            std::string message;
            {
                std::lock_guard lock(mutex_);
                message = reportedMessage_;
            }
            fail(message);
        }
        if (command_.load(std::memory_order_acquire) != Command::none) {
            // A push that passed its check just before the finish may land now: one more pass takes it.
            if (!ring_.empty()) continue;
            break;
        }
        std::this_thread::sleep_for(kIdleWait);
    }
    if (command_.load() == Command::cancel) {
        if (pcm_) pcm_->discard();
        if (aac_) aac_->discard();
        pcm_.reset();
        aac_.reset();
        result_ = {std::nullopt, kNoAudioMessage};
        return;
    }
    if (pcm_ || aac_) result_ = finalize();
}

bool SystemAudioCaptureWriter::writeBlock(std::size_t frames, std::string& error) {
    smoothGain_ = smoothTowards(smoothGain_, gain_->load());
    const float g = smoothGain_;
    SampleBuffer buffer{block_.data(), kRecordingChannels, std::uint32_t(frames * sizeof(StereoFrame))};
    std::span<SampleBuffer> list{&buffer, 1};
    std::shared_ptr<LevelMailbox> meter;
    {
        std::lock_guard lock(mutex_);
        meter = meter_;
    }
    if (meter) {
        if (auto a = RecorderSampleProcessor::measure(list, kCaptureFormat, g)) meter->publish(*a);
    }
    if (!RecorderSampleProcessor::isUnityGain(g)) RecorderSampleProcessor::applyGainInPlace(list, kCaptureFormat, g);
    const auto* samples = reinterpret_cast<const float*>(block_.data());
    audio::AudioError e;
    const bool ok = pcm_ ? pcm_->writeInterleaved(samples, std::int64_t(frames), &e)
                         : aac_->writeInterleaved(samples, std::int64_t(frames), &e);
    written_ = pcm_ ? pcm_->framesWritten() : aac_->framesWritten();
    if (!ok) error = "The audio writer stopped unexpectedly (" + e.message + ").";
    return ok;
}

void SystemAudioCaptureWriter::fail(const std::string& message) {
    failure_ = message.empty() ? std::string("The audio writer stopped unexpectedly.") : message;
    accepting_.store(false, std::memory_order_release);
    result_ = finalize(); // what was written is kept and readable now, whatever the caller does next
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard lock(mutex_);
        handler = failureHandler_;
    }
    if (handler) handler(failure_);
}

SystemAudioCaptureWriter::Result SystemAudioCaptureWriter::finalize() {
    Result r{std::nullopt, failure_};
    if (written_ == 0) {
        // An empty take leaves nothing behind: the file is the writer's own, made empty.
        if (pcm_) pcm_->discard();
        if (aac_) aac_->discard();
        if (r.error.empty()) r.error = kNoAudioMessage;
    } else {
        audio::AudioError e;
        const bool closed = pcm_ ? pcm_->commit(audio::Placement::exclusive, &e) == audio::CommitResult::placed
                                 : aac_->finish(&e);
        r.file = path_; // kept either way: it holds audio
        if (!closed && r.error.empty()) r.error = e.message.empty() ? kFinishedMessage : e.message;
    }
    pcm_.reset();
    aac_.reset();
    return r;
}

SystemAudioCaptureWriter::Result SystemAudioCaptureWriter::finish() {
    if (done_) return {std::nullopt, kNoAudioMessage};
    done_ = true;
    accepting_.store(false, std::memory_order_release);
    command_.store(Command::finish, std::memory_order_release);
    if (thread_.joinable()) thread_.join();
    return result_;
}

void SystemAudioCaptureWriter::cancel() {
    if (done_) return;
    done_ = true;
    accepting_.store(false, std::memory_order_release);
    command_.store(Command::cancel, std::memory_order_release);
}

} // namespace qv::capture
