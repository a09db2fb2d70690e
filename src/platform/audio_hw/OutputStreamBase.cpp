/*
 * Takes a stream through start, stop and restart, and lays rendered engine channels onto the
 * device's channels. start() looks the device up, sizes the buffers and informs the source in
 * prepare(), and only then opens the backend, whose audio thread pulls blocks through
 * renderInterleaved() or renderPlanar(). The channel map reaches that thread through the atomics
 * of effectiveMap_, without a lock. The buffers are plain members, so they change only after
 * stopBackend() has ended rendering. The frame clock is not reset by a restart.
 */
#include "platform/audio_hw/OutputStreamBase.h"

#include <algorithm>
#include <cstring>

namespace qv::audiohw {

OutputStreamBase::OutputStreamBase(std::shared_ptr<AudioHardwareBase> hardware, RenderSource& source, DeviceId device,
                                   int engineChannels)
    : hardware_(std::move(hardware)), source_(source), engineChannels_(engineChannels), device_(device) {
    publishMap({});
    engineChannelPtrs_.reserve(kMaxChannels);
    hardware_->registerStream(this);
}

OutputStreamBase::~OutputStreamBase() { hardware_->unregisterStream(this); }

// The result is that of the restart. On a stopped stream the id is only stored, and start() is
// what checks it.
Status OutputStreamBase::setDevice(DeviceId device) {
    const bool wasRunning = isRunning();
    stop();
    device_.store(device, std::memory_order_relaxed);
    return wasRunning ? start() : kOk;
}

Status OutputStreamBase::setChannelMap(std::vector<std::int32_t> map) {
    if (map.size() > static_cast<std::size_t>(kMaxChannels)) return kBadArgument;
    // -1 silences a device channel, and an engine channel may appear twice. With two engine
    // channels {0, 0} and {-1, 1} pass, while {0, 2} is refused and the old map stays.
    for (auto c : map)
        if (c < -1 || c >= engineChannels_) return kBadArgument;
    // Has to read the map before the move below empties it.
    publishMap(map);
    std::lock_guard lock(mapMutex_);
    mapAsSet_ = std::move(map);
    return kOk;
}

std::vector<std::int32_t> OutputStreamBase::channelMap() const {
    std::lock_guard lock(mapMutex_);
    return mapAsSet_;
}

// Written entry by entry: a block rendered during the change may mix old and new entries, which is
// one block of transition and never an invalid channel.
void OutputStreamBase::publishMap(const std::vector<std::int32_t>& map) {
    for (int d = 0; d < kMaxChannels; ++d) {
        std::int32_t c = -1;
        // With two engine channels an empty map gives 0, 1, -1, -1 and so on; {1, 0} swaps the
        // pair and silences every later device channel.
        if (map.empty())
            c = d < engineChannels_ ? d : -1;
        else if (d < static_cast<int>(map.size()))
            c = map[d];
        effectiveMap_[d].store(c, std::memory_order_relaxed);
    }
}

Status OutputStreamBase::start() {
    if (isRunning()) return kOk;
    stopBackend(); // releases what a stream that died by itself left behind
    const auto info = hardware_->deviceInfo(device());
    if (!info) return kUnknownDevice;
    if (!info->alive) return kDeviceNotAlive;
    if (info->outputChannels <= 0) return kUnsupported;
    prepare(*info);
    // Raised before the backend opens, so that a markStopped() from its thread during
    // startBackend() is not overwritten afterwards.
    running_.store(true, std::memory_order_release);
    const Status status = startBackend(*info);
    if (status != kOk) {
        running_.store(false, std::memory_order_release);
        stopBackend();
    }
    return status;
}

void OutputStreamBase::stop() {
    stopBackend();
    running_.store(false, std::memory_order_release);
}

void OutputStreamBase::restartIfRunning() {
    if (!isRunning()) return;
    stop();
    start();
}

void OutputStreamBase::prepare(const DeviceInfo& info) {
    sampleRate_ = info.nominalSampleRate;
    maxFrames_ = static_cast<int>(std::clamp(info.bufferFrameSize, kMinBufferFrames, kMaxBufferFrames));
    deviceChannels_ = std::min(info.outputChannels, kMaxChannels);
    engineData_.assign(static_cast<std::size_t>(engineChannels_) * maxFrames_, 0.0f);
    engineChannelPtrs_.clear();
    // One run of maxFrames_ samples per channel: at 512 frames, channel 1 starts at sample 512.
    // The pointers are rebuilt because assign() may move the storage.
    for (int c = 0; c < engineChannels_; ++c)
        engineChannelPtrs_.push_back(engineData_.data() + c * maxFrames_);
    source_.prepareToRender(sampleRate_, maxFrames_, engineChannels_);
}

// Clears the block first, so a channel the source leaves unwritten is silent. The source gets the
// clock of the block's first frame; the callers advance it after the copy.
void OutputStreamBase::pullBlock(int frames) noexcept {
    std::memset(engineData_.data(), 0, engineData_.size() * sizeof(float));
    source_.render(engineChannelPtrs_.data(), engineChannels_, frames, renderedFrames_.load(std::memory_order_relaxed));
}

void OutputStreamBase::renderInterleaved(float* out, int frames) noexcept {
    pullBlock(frames);
    const int stride = deviceChannels_;
    for (int d = 0; d < stride; ++d) {
        const std::int32_t c = effectiveMap_[d].load(std::memory_order_relaxed);
        // Device channel d takes every stride-th sample: with two channels, frame 3 of channel 1
        // lands at out[7].
        float* dst = out + d;
        if (c < 0) {
            for (int i = 0; i < frames; ++i)
                dst[i * stride] = 0.0f;
        } else {
            const float* src = engineChannelPtrs_[c];
            for (int i = 0; i < frames; ++i)
                dst[i * stride] = src[i];
        }
    }
    renderedFrames_.fetch_add(frames, std::memory_order_acq_rel);
}

void OutputStreamBase::renderPlanar(float* const* out, int frames) noexcept {
    pullBlock(frames);
    for (int d = 0; d < deviceChannels_; ++d) {
        const std::int32_t c = effectiveMap_[d].load(std::memory_order_relaxed);
        if (c < 0)
            std::memset(out[d], 0, sizeof(float) * frames);
        else
            std::memcpy(out[d], engineChannelPtrs_[c], sizeof(float) * frames);
    }
    renderedFrames_.fetch_add(frames, std::memory_order_acq_rel);
}

} // namespace qv::audiohw
