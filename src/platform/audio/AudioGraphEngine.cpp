// Render-thread audit. What crosses between the render thread and the others, and how:
//  - graph topology and per-node buffers: an immutable RenderPlan, published by atomic pointer
//    (main -> render); replaced plans are freed by the notifier or the main thread once the
//    RenderGate shows the render thread has let go of them (never on the render thread);
//  - player control (schedule, play, playAt, pause, stop, reset): a bounded SPSC command queue per
//    player (main -> render), applied at the start of each block; scheduled items are allocated by
//    the main thread and travel in the command;
//  - finished and dropped items: the SPSC retire queue (render -> notifier), where completion
//    handlers run and the items are deleted;
//  - an effect stage's render state for a new format (re-prepared while it plays): built by the main
//    thread and swapped in by pointer (RenderState); the state it replaces is retired like a plan;
//  - volumes, pans, bypass flags: atomics read once per block and ramped;
//  - tap audio: a preallocated SPSC ring of block slots per tap (render -> notifier); taps are
//    published by atomic pointer and retired like plans;
//  - streamed file audio: a lock-free ring per segment (stream readers -> render);
//  - the render clock and counters: atomics (render -> any thread).
// render() below takes no lock, allocates nothing, does no I/O and never logs.
#include "platform/audio/AudioGraphEngine.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

#include "platform/audio/DenormalGuard.h"
#include "platform/audio/PlayerNode.h"
#include "platform/audio/RenderPlan.h"
#include "platform/audio/RenderThread.h"
#include "platform/audio/StreamReader.h"

namespace qv::audio {

namespace {
constexpr std::int64_t kNoTime = INT64_MIN;
constexpr auto kNotifierInterval = std::chrono::milliseconds(5);

void silence(float* const* channels, int channelCount, int frames) noexcept {
    for (int c = 0; c < channelCount; ++c)
        std::fill(channels[c], channels[c] + frames, 0.0f);
}
} // namespace

/// Retires through the SPSC queue: the render thread's context (also used under a held gate).
class AudioGraphEngine::QueueContext final : public RenderContext {
public:
    explicit QueueContext(SpscQueue<RetiredObject*>& queue) : queue_(queue) {}
    bool retire(RetiredObject* object) noexcept override { return queue_.push(object); }

private:
    SpscQueue<RetiredObject*>& queue_;
};

/// Retires into a locked list: for main-thread work that may overlap a render call (detach).
class AudioGraphEngine::MainContext final : public RenderContext {
public:
    bool retire(RetiredObject* object) noexcept override {
        try {
            std::lock_guard lock(mutex_);
            objects_.push_back(object);
        } catch (...) {
            delete object;
        }
        return true;
    }
    std::vector<RetiredObject*> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(objects_, {});
    }

private:
    std::mutex mutex_;
    std::vector<RetiredObject*> objects_;
};

// ---- AudioNode / OutputNode -----------------------------------------------------------------------

std::optional<AudioFormat> AudioNode::outputFormat() const {
    return engine_ ? engine_->outputFormat(*this) : std::nullopt;
}

std::optional<AudioTime> OutputNode::lastRenderTime() const {
    return engine() ? engine()->lastRenderTime() : std::nullopt;
}
audiohw::Status OutputNode::setDevice(audiohw::DeviceId device) {
    return engine() ? engine()->setDevice(device) : audiohw::kUnsupported;
}
std::optional<audiohw::DeviceId> OutputNode::device() const { return engine() ? engine()->device_ : std::nullopt; }
audiohw::Status OutputNode::setChannelMap(std::vector<std::int32_t> map) {
    return engine() ? engine()->setChannelMap(std::move(map)) : audiohw::kUnsupported;
}
std::vector<std::int32_t> OutputNode::channelMap() const {
    return engine() ? engine()->channelMap() : std::vector<std::int32_t>{};
}
int OutputNode::deviceChannels() const { return engine() ? engine()->deviceChannels() : 0; }
std::uint64_t OutputNode::underruns() const { return engine() ? engine()->underruns() : 0; }
void OutputNode::render(const RenderBlock& block, RenderInputs&, RenderContext&) noexcept {
    silence(block.channels, block.channelCount, block.frames);
}

// ---- construction ---------------------------------------------------------------------------------

AudioGraphEngine::AudioGraphEngine() : AudioGraphEngine(Options{}) {}

AudioGraphEngine::AudioGraphEngine(Options options)
    : options_(std::move(options)), hardware_(options_.hardware), lastRenderTime_(kNoTime) {
    renderContext_ = std::make_unique<QueueContext>(retired_);
    mainContext_ = std::make_unique<MainContext>();
    streamReader_ = std::make_unique<StreamReader>(options_.streamReaders);

    double rate = options_.sampleRate;
    int channels = options_.channels;
    maxFrames_ = std::clamp(options_.maxFrames, 16, 1 << 16);
    if (hardware_) {
        device_ = options_.device ? options_.device : hardware_->defaultOutputDevice();
        if (device_)
            if (auto info = hardware_->deviceInfo(*device_)) {
                rate = info->nominalSampleRate;
                if (info->outputChannels > 0) channels = info->outputChannels;
                maxFrames_ = std::clamp<int>(int(info->bufferFrameSize), maxFrames_, 1 << 16);
            }
    }
    if (!AudioFormat::make(rate, 1)) rate = 48000;
    sampleRate_.store(rate);
    channels_.store(std::clamp(channels, 1, AudioFormat::kMaxChannels));

    mainMixer_ = std::make_shared<MixerNode>();
    output_ = std::shared_ptr<OutputNode>(new OutputNode());
    {
        std::lock_guard lock(graphMutex_);
        UpdateBatch batch(*this);
        attach(mainMixer_);
        attach(output_);
        connections_.push_back(Connection{mainMixer_.get(), output_.get(), 0, channelCount(), true});
        changed();
    }
    if (options_.notifierThread) notifier_ = std::thread([this] { runNotifier(); });
}

AudioGraphEngine::~AudioGraphEngine() {
    {
        std::lock_guard lock(notifierMutex_);
        notifierStopping_ = true;
    }
    notifierWake_.notify_all();
    if (notifier_.joinable()) notifier_.join();
    if (stream_) stream_->stop();
    stream_.reset();

    std::lock_guard lock(graphMutex_);
    for (const auto& node : nodes_) {
        node->engine_ = nullptr;
        node->detached(*mainContext_);
    }
    nodes_.clear();
    connections_.clear();
    plan_.store(nullptr);
    planOwner_.reset();
    collectDeadwood(true);
    // Nothing is delivered any more: handlers may point into what is being torn down.
    RetiredObject* object = nullptr;
    while (retired_.pop(object))
        delete object;
    for (RetiredObject* o : mainContext_->take())
        delete o;
    streamReader_.reset();
}

// ---- graph ----------------------------------------------------------------------------------------

AudioGraphEngine::UpdateBatch::UpdateBatch(AudioGraphEngine& engine) : engine_(engine) {
    std::lock_guard lock(engine_.graphMutex_);
    ++engine_.batchDepth_;
}

AudioGraphEngine::UpdateBatch::~UpdateBatch() {
    std::lock_guard lock(engine_.graphMutex_);
    if (--engine_.batchDepth_ == 0 && engine_.dirty_) engine_.publishPlan();
}

void AudioGraphEngine::changed() {
    dirty_ = true;
    if (batchDepth_ == 0) publishPlan();
}

bool AudioGraphEngine::attach(const std::shared_ptr<AudioNode>& node) {
    std::lock_guard lock(graphMutex_);
    if (!node || node->engine_) return false;
    node->engine_ = this;
    nodes_.push_back(node);
    if (node->kind() == AudioNode::Kind::mixer) {
        auto& mixer = static_cast<MixerNode&>(*node);
        if (mixer.tap_) registerTap(mixer.tap_);
    }
    changed();
    return true;
}

bool AudioGraphEngine::detach(const std::shared_ptr<AudioNode>& node) {
    std::lock_guard lock(graphMutex_);
    if (!node || node->engine_ != this || node == mainMixer_ || node == output_) return false;
    removeConnections(node.get(), true, true);
    std::erase(nodes_, node);
    publishPlan();
    gate_.waitPassed(gate_.ticket());
    node->engine_ = nullptr;
    if (node->kind() == AudioNode::Kind::mixer) {
        auto& mixer = static_cast<MixerNode&>(*node);
        std::lock_guard tapLock(tapsMutex_);
        std::erase_if(taps_, [&](const std::weak_ptr<MixerTap>& t) {
            auto tap = t.lock();
            return !tap || tap == mixer.tap_;
        });
    }
    node->detached(*mainContext_);
    collectDeadwood(false);
    return true;
}

bool AudioGraphEngine::isAttached(const AudioNode& node) const {
    std::lock_guard lock(graphMutex_);
    return node.engine_ == this;
}

bool AudioGraphEngine::reaches(const AudioNode* from, const AudioNode* to) const {
    for (const AudioNode* at = from; at;) {
        if (at == to) return true;
        const AudioNode* next = nullptr;
        for (const Connection& c : connections_)
            if (c.source == at) next = c.destination;
        at = next;
    }
    return false;
}

void AudioGraphEngine::removeConnections(const AudioNode* node, bool outputs, bool inputs) {
    std::erase_if(connections_, [&](const Connection& c) {
        return (outputs && c.source == node) || (inputs && c.destination == node);
    });
}

bool AudioGraphEngine::connect(const std::shared_ptr<AudioNode>& source, const std::shared_ptr<AudioNode>& destination,
                               std::optional<AudioFormat> format) {
    std::lock_guard lock(graphMutex_);
    if (!source || !destination || source->engine_ != this || destination->engine_ != this) return false;
    if (source == output_ || destination->maxInputs() == 0 || reaches(destination.get(), source.get())) return false;
    removeConnections(source.get(), true, false);
    if (destination->maxInputs() == 1) removeConnections(destination.get(), false, true);
    int bus = 0;
    for (const Connection& c : connections_)
        if (c.destination == destination.get()) bus = std::max(bus, c.bus + 1);
    connections_.push_back(Connection{source.get(), destination.get(), bus,
                                      format ? format->channelCount() : channelCount(), !format.has_value()});
    changed();
    return true;
}

void AudioGraphEngine::disconnectNodeOutput(const std::shared_ptr<AudioNode>& node) {
    std::lock_guard lock(graphMutex_);
    if (!node || node->engine_ != this) return;
    removeConnections(node.get(), true, false);
    changed();
}

void AudioGraphEngine::disconnectNodeInput(const std::shared_ptr<AudioNode>& node) {
    std::lock_guard lock(graphMutex_);
    if (!node || node->engine_ != this) return;
    removeConnections(node.get(), false, true);
    changed();
}

std::optional<AudioFormat> AudioGraphEngine::outputFormat(const AudioNode& node) const {
    std::lock_guard lock(graphMutex_);
    if (&node == output_.get()) return format();
    for (const Connection& c : connections_)
        if (c.source == &node) return AudioFormat::standard(sampleRate(), c.channels);
    return std::nullopt;
}

void AudioGraphEngine::adoptChannels(int channels, bool publish) {
    std::lock_guard lock(graphMutex_);
    channels_.store(std::clamp(channels, 1, AudioFormat::kMaxChannels));
    for (Connection& c : connections_)
        if (c.followsEngine) c.channels = channelCount();
    if (publish) changed();
}

// A node in the plan the render thread is playing is prepared while it plays: it builds what it renders
// with for the new format aside and swaps it in, retiring the old (AudioNode::prepareNode). The graph
// never stops for it, however long the preparation takes (a time-pitch stage takes tens of ms).
void AudioGraphEngine::prepareNode(AudioNode& node, int channels) {
    const double rate = sampleRate();
    if (node.preparedRate_ == rate && node.preparedFrames_ == maxFrames_ && node.preparedChannels_ == channels) return;
    node.prepareNode(rate, maxFrames_, channels);
    node.preparedRate_ = rate;
    node.preparedFrames_ = maxFrames_;
    node.preparedChannels_ = channels;
}

void AudioGraphEngine::publishPlan() {
    dirty_ = false;
    auto plan = std::make_shared<RenderPlan>(sampleRate(), maxFrames_, channelCount());
    plan->nodes = nodes_;

    std::vector<AudioNode*> rendered;
    auto build = [&](auto&& self, AudioNode* node, int channels) -> int {
        prepareNode(*node, channels);
        rendered.push_back(node);
        const int entry = plan->add(node, channels);
        for (const Connection& c : connections_)
            if (c.destination == node) plan->addInput(entry, self(self, c.source, c.channels));
        return entry;
    };
    for (const Connection& c : connections_)
        if (c.destination == output_.get()) plan->setRoot(build(build, c.source, c.channels));
    for (const auto& node : nodes_)
        if (node->kind() == AudioNode::Kind::player &&
            std::find(rendered.begin(), rendered.end(), node.get()) == rendered.end())
            prepareNode(*node, 2);
    if (!plan->allocate()) return; // out of memory: the previous plan stays

    auto previous = std::exchange(planOwner_, plan);
    plan_.store(plan.get());
    if (previous) retireAfterRender(std::move(previous));
    collectDeadwood(false);
}

// ---- lifecycle ------------------------------------------------------------------------------------

audiohw::Status AudioGraphEngine::openStream() {
    if (!device_) device_ = hardware_->defaultOutputDevice();
    if (!device_) return audiohw::kUnknownDevice;
    const auto info = hardware_->deviceInfo(*device_);
    if (!info) return audiohw::kUnknownDevice;
    if (info->outputChannels < 1) return audiohw::kUnsupported;
    const int channels = std::min(info->outputChannels, AudioFormat::kMaxChannels);
    if (channels != channelCount()) adoptChannels(channels);
    if (!channelMap_.empty() &&
        std::any_of(channelMap_.begin(), channelMap_.end(), [&](std::int32_t c) { return c >= channels; }))
        channelMap_.clear();
    audiohw::Status status = audiohw::kOk;
    stream_ = hardware_->openOutput(*this, *device_, channels, &status);
    if (!stream_) return status != audiohw::kOk ? status : audiohw::kBackendFailure;
    // Known from here on, before the first start: whatever is readied for this stream is readied at it.
    if (adoptRate(info->nominalSampleRate)) rateChanged();
    if (!channelMap_.empty() && stream_->setChannelMap(channelMap_) != audiohw::kOk) channelMap_.clear();
    return audiohw::kOk;
}

audiohw::Status AudioGraphEngine::prepare() {
    if (hardware_ && !stream_) return openStream();
    return audiohw::kOk;
}

audiohw::Status AudioGraphEngine::start() {
    if (!hardware_) return audiohw::kUnsupported;
    if (const auto status = prepare(); status != audiohw::kOk) return status;
    return stream_->start();
}

void AudioGraphEngine::stop() {
    if (stream_) stream_->stop();
}

bool AudioGraphEngine::isRunning() const { return stream_ && stream_->isRunning(); }

audiohw::Status AudioGraphEngine::setDevice(audiohw::DeviceId device) {
    if (!hardware_) return audiohw::kUnsupported;
    const auto info = hardware_->deviceInfo(device);
    if (!info) return audiohw::kUnknownDevice;
    if (info->outputChannels < 1) return audiohw::kUnsupported;
    const int channels = std::min(info->outputChannels, AudioFormat::kMaxChannels);
    if (!stream_) {
        device_ = device;
        if (channels != channelCount()) adoptChannels(channels);
        return audiohw::kOk;
    }
    if (channels == channelCount()) {
        const auto status = stream_->setDevice(device);
        if (status != audiohw::kOk) return status;
        device_ = device;
        // The stream runs on at the new device's rate from its next start.
        if (adoptRate(info->nominalSampleRate)) rateChanged();
        return status;
    }
    // Another channel count: a new stream, on a render clock that carries on where the old one stopped.
    const bool wasRunning = stream_->isRunning();
    stream_->stop();
    stream_.reset();
    clockBase_.store(renderEnd_.load());
    device_ = device;
    if (const auto status = openStream(); status != audiohw::kOk) return status;
    return wasRunning ? stream_->start() : audiohw::kOk;
}

audiohw::Status AudioGraphEngine::setChannelMap(std::vector<std::int32_t> map) {
    if (map.size() > std::size_t(AudioFormat::kMaxChannels) ||
        std::any_of(map.begin(), map.end(), [&](std::int32_t c) { return c < -1 || c >= channelCount(); }))
        return audiohw::kBadArgument;
    if (stream_) {
        const auto status = stream_->setChannelMap(map);
        if (status == audiohw::kOk) channelMap_ = std::move(map);
        return status;
    }
    channelMap_ = std::move(map);
    return audiohw::kOk;
}

std::vector<std::int32_t> AudioGraphEngine::channelMap() const { return stream_ ? stream_->channelMap() : channelMap_; }

int AudioGraphEngine::deviceChannels() const {
    if (stream_ && stream_->deviceChannels() > 0) return stream_->deviceChannels();
    if (hardware_ && device_)
        if (auto info = hardware_->deviceInfo(*device_)) return info->outputChannels;
    return 0;
}

std::uint64_t AudioGraphEngine::underruns() const { return stream_ ? stream_->underruns() : 0; }

std::string AudioGraphEngine::describeStatus(audiohw::Status status) {
    const char* text = "error";
    switch (status) {
    case audiohw::kOk: text = "no error"; break;
    case audiohw::kUnknownDevice: text = "unknown device"; break;
    case audiohw::kDeviceNotAlive: text = "device not alive"; break;
    case audiohw::kUnsupported: text = "not supported"; break;
    case audiohw::kBadArgument: text = "bad argument"; break;
    case audiohw::kBackendFailure: text = "the sound server did not answer"; break;
    }
    return std::string(text) + " (" + std::to_string(std::int32_t(status)) + ")";
}

std::optional<AudioTime> AudioGraphEngine::lastRenderTime() const {
    const std::int64_t t = lastRenderTime_.load(std::memory_order_acquire);
    if (t == kNoTime) return std::nullopt;
    return AudioTime::atSampleTime(t, sampleRate());
}

// ---- render thread --------------------------------------------------------------------------------

void AudioGraphEngine::render(float* const* channels, int channelCount, int frames, std::int64_t sampleTime) noexcept {
    if (frames <= 0) return;
    const RenderThread::Scope onRenderThread;
    // Every stage's decays (envelopes, ramps, filters) may reach subnormal numbers, which cost a hundred
    // times a normal multiply: flushed to zero for the whole block, not stage by stage.
    const ScopedFlushDenormals flushDenormals;
    const std::int64_t time = clockBase_.load(std::memory_order_relaxed) + sampleTime;
    RenderPlan* plan = gate_.enter() ? plan_.load() : nullptr;
    if (!plan || frames > plan->maxFrames() || channelCount != plan->channels()) {
        silence(channels, channelCount, frames);
        skipped_.fetch_add(1, std::memory_order_relaxed);
    } else {
        plan->applyCommands(*renderContext_);
        plan->render(RenderBlock{channels, channelCount, frames, time}, *renderContext_);
    }
    lastRenderTime_.store(time, std::memory_order_release);
    renderEnd_.store(time + frames, std::memory_order_relaxed);
    gate_.leave();
}

void AudioGraphEngine::prepareToRender(double sampleRate, int maxFrames, int channelCount) {
    bool otherRate = false;
    {
        std::lock_guard lock(graphMutex_);
        otherRate = adoptRate(sampleRate);
        maxFrames_ = std::clamp(maxFrames, 1, 1 << 16);
        if (channelCount != this->channelCount() && channelCount >= 1) adoptChannels(channelCount, false);
        publishPlan();         // even inside an update batch: the next render call needs this format
        collectDeadwood(true); // no render call is in progress: nothing retired is in use
    }
    if (otherRate) rateChanged();
}

bool AudioGraphEngine::adoptRate(double rate) {
    if (!AudioFormat::make(rate, 1)) return false;
    return sampleRate_.exchange(rate) != rate;
}

void AudioGraphEngine::rateChanged() const {
    if (rateObserver_) rateObserver_(sampleRate());
}

// ---- control hand-offs ----------------------------------------------------------------------------

void AudioGraphEngine::applyIfIdle(AudioNode& node) {
    if (isRunning()) return; // the render thread applies it at its next block
    std::lock_guard hold(holdMutex_);
    gate_.hold();
    node.applyCommands(*renderContext_);
    gate_.release();
}

void AudioGraphEngine::retireAfterRender(std::shared_ptr<void> object) {
    std::lock_guard lock(deadwoodMutex_);
    deadwood_.emplace_back(std::move(object), gate_.ticket());
}

void AudioGraphEngine::collectDeadwood(bool renderStopped) {
    std::vector<std::shared_ptr<void>> freed;
    {
        std::lock_guard lock(deadwoodMutex_);
        std::erase_if(deadwood_, [&](auto& entry) {
            if (!renderStopped && !gate_.passed(entry.second)) return false;
            freed.push_back(std::move(entry.first));
            return true;
        });
    }
    freed.clear(); // destructors run here, outside the lock
}

void AudioGraphEngine::registerTap(const std::shared_ptr<MixerTap>& tap) {
    std::lock_guard lock(tapsMutex_);
    taps_.push_back(tap);
}

// ---- delivery -------------------------------------------------------------------------------------

void AudioGraphEngine::deliver() {
    std::lock_guard lock(deliveryMutex_);
    RetiredObject* object = nullptr;
    while (retired_.pop(object)) {
        object->deliver();
        delete object;
    }
    for (RetiredObject* o : mainContext_->take()) {
        o->deliver();
        delete o;
    }
    std::vector<std::shared_ptr<MixerTap>> taps;
    {
        std::lock_guard tapLock(tapsMutex_);
        std::erase_if(taps_, [](const std::weak_ptr<MixerTap>& t) { return t.expired(); });
        for (const auto& t : taps_)
            if (auto tap = t.lock()) taps.push_back(std::move(tap));
    }
    for (const auto& tap : taps)
        tap->deliver();
    taps.clear();
    collectDeadwood(false);
}

void AudioGraphEngine::drainNotifications() { deliver(); }

void AudioGraphEngine::primeStreams() { streamReader_->fillAll(); }

void AudioGraphEngine::runNotifier() {
    std::unique_lock lock(notifierMutex_);
    while (!notifierStopping_) {
        lock.unlock();
        deliver();
        lock.lock();
        notifierWake_.wait_for(lock, kNotifierInterval, [this] { return notifierStopping_; });
    }
}

} // namespace qv::audio
