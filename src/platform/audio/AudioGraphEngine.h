#pragma once
// An audio graph rendering into one output stream: nodes are attached, connected (player -> effects
// -> mixers -> main mixer -> output) and rendered block by block on the device's render thread.
//
// Threads
//  - main: graph changes (attach, detach, connect, disconnect), lifecycle (prepare, start, stop),
//    device and channel map, player control. One main thread at a time.
//  - render (the device backend's thread, or the caller of render()): render() only. It reads an
//    immutable render plan published by pointer; control changes reach it through per-node command
//    queues and atomics; it never blocks, allocates, locks, logs or does I/O.
//  - notifier (one per engine, when enabled): runs completion handlers and tap handlers and frees
//    what the render thread has let go of, every few milliseconds. drainNotifications() does the same
//    on the calling thread, so tests can do without the thread.
//  - stream readers (a pool per engine, started by the first file segment): read ahead for players,
//    each stream on its own reader up to Options::streamReaders.
//
// Formats: every node renders at the engine's rate (the main mixer's output rate, which is the
// device's rate); connection formats set channel counts (a rate in a connection format is not
// converted). The engine's channel count is the device's output channel count.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/AudioNode.h"
#include "platform/audio/AudioTime.h"
#include "platform/audio/MixerNode.h"
#include "platform/audio/OutputNode.h"
#include "platform/audio/RenderGate.h"
#include "platform/audio/SpscQueue.h"
#include "platform/audio_hw/AudioHardware.h"

namespace qv::audio {

class MixerTap;
class RenderPlan;
class StreamReader;

class AudioGraphEngine final : public audiohw::RenderSource {
public:
    struct Options {
        /// The device layer. Without one the engine is rendered by calling render() directly
        /// (offline work and deterministic tests); start() then fails with kUnsupported.
        std::shared_ptr<audiohw::AudioHardware> hardware;
        /// The device to play on; the default output when not given.
        std::optional<audiohw::DeviceId> device;
        /// Deliver completions and taps on the engine's own thread; off, only drainNotifications does.
        bool notifierThread = true;
        /// The format before a device says otherwise (Hz, channels, frames per block).
        double sampleRate = 48000;
        int channels = 2;
        int maxFrames = 4096;
        /// Reader threads at most: streams read side by side, so one slow file holds up only itself
        /// (more streams than this share readers).
        int streamReaders = 24;
    };

    /// Completed and retired objects waiting for the notifier, at most (render side never blocks on it).
    static constexpr int kRetireCapacity = 4096;

    AudioGraphEngine();
    explicit AudioGraphEngine(Options options);
    ~AudioGraphEngine() override;
    AudioGraphEngine(const AudioGraphEngine&) = delete;
    AudioGraphEngine& operator=(const AudioGraphEngine&) = delete;

    // ---- graph (main thread) ----
    /// False when the node is already attached (here or to another engine).
    bool attach(const std::shared_ptr<AudioNode>& node);
    /// Disconnects and removes the node; returns once the render thread has let go of it. What a player
    /// still holds is dropped (completions run). The main mixer and the output cannot be detached.
    bool detach(const std::shared_ptr<AudioNode>& node);
    bool isAttached(const AudioNode& node) const;
    /// Connects `source`'s output to `destination` (a mixer gets it as a new input; an effect or the
    /// output loses its previous input), replacing `source`'s previous output connection. `format`
    /// sets the channel count; without one the connection follows the engine's channel count. False
    /// for nodes not attached here, a player as destination, or a connection that would make a loop.
    bool connect(const std::shared_ptr<AudioNode>& source, const std::shared_ptr<AudioNode>& destination,
                 std::optional<AudioFormat> format = std::nullopt);
    void disconnectNodeOutput(const std::shared_ptr<AudioNode>& node);
    void disconnectNodeInput(const std::shared_ptr<AudioNode>& node);
    /// The format of the node's output connection (the engine's format for the main mixer and the
    /// output node); nothing when it is not connected.
    std::optional<AudioFormat> outputFormat(const AudioNode& node) const;

    /// Main thread. While an UpdateBatch lives, graph changes are collected and the render thread
    /// sees them all at once when the last batch ends (no block renders a half-rewired chain).
    class UpdateBatch {
    public:
        explicit UpdateBatch(AudioGraphEngine& engine);
        ~UpdateBatch();
        UpdateBatch(const UpdateBatch&) = delete;
        UpdateBatch& operator=(const UpdateBatch&) = delete;

    private:
        AudioGraphEngine& engine_;
    };

    const std::shared_ptr<MixerNode>& mainMixerNode() const { return mainMixer_; }
    const std::shared_ptr<OutputNode>& outputNode() const { return output_; }

    // ---- lifecycle (main thread) ----
    /// Opens the output stream (when there is hardware) and readies the graph. kUnknownDevice when there
    /// is no device to play on.
    audiohw::Status prepare();
    /// Prepares if needed and starts rendering on the device. May fail (device gone, server down):
    /// kUnsupported without hardware, else the stream's status.
    audiohw::Status start();
    /// After it returns no render call is in progress. Players keep their state.
    void stop();
    bool isRunning() const;
    /// Text of a status for diagnostics ("device unknown (560227702)").
    static std::string describeStatus(audiohw::Status status);

    /// Called with the graph's new rate (Hz) whenever the rate its stream runs at changes: when a stream
    /// is opened on a device at another rate, and when a restarted stream is prepared at another rate.
    /// Runs on the thread that prepares or starts the stream (the owner's), after every node is prepared
    /// for the new rate and before any block renders at it, outside the graph's locks, so the owner can
    /// stop or re-time what it had scheduled for the old rate. Set before the first prepare().
    using RateObserver = std::function<void(double rate)>;
    void setRateObserver(RateObserver observer) { rateObserver_ = std::move(observer); }

    /// Any thread. The engine's rate (Hz) and channel count: once a stream is open, the rate it runs at.
    double sampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }
    int channelCount() const { return channels_.load(std::memory_order_relaxed); }
    /// The format of the main mixer's output: float, the engine's rate and channels.
    AudioFormat format() const { return AudioFormat::standard(sampleRate(), channelCount()); }
    /// Any thread. See OutputNode::lastRenderTime.
    std::optional<AudioTime> lastRenderTime() const;

    // ---- delivery (any non-audio thread) ----
    /// Delivers now, on the calling thread, every completion and tap buffer the render thread has
    /// handed back, and frees what it has let go of.
    void drainNotifications();
    /// Fills every streamed segment's read-ahead now, on the calling thread, except a segment a reader
    /// thread is reading at this moment (left to it).
    void primeStreams();

    /// Any thread. Render calls that produced silence because the graph was being changed under a
    /// held gate or the block did not fit the prepared format.
    std::uint64_t skippedBlocks() const { return skipped_.load(std::memory_order_relaxed); }

    // ---- audiohw::RenderSource ----
    /// Audio thread. `sampleTime` is the stream's clock; the engine's render clock continues it across
    /// reopened streams.
    void render(float* const* channels, int channelCount, int frames, std::int64_t sampleTime) noexcept override;
    /// Any non-audio thread, while no render call is in progress.
    void prepareToRender(double sampleRate, int maxFrames, int channelCount) override;

private:
    friend class PlayerNode;
    friend class MixerNode;
    friend class OutputNode;
    friend class EffectNode;
    friend class VariableRateNode;
    class QueueContext;
    class MainContext;
    struct Connection {
        AudioNode* source = nullptr;
        AudioNode* destination = nullptr;
        int bus = 0;
        int channels = 2;
        bool followsEngine = false;
    };

    // Used by the nodes.
    void applyIfIdle(AudioNode& node);
    StreamReader& streamReader() { return *streamReader_; }
    void retireAfterRender(std::shared_ptr<void> object);
    void registerTap(const std::shared_ptr<MixerTap>& tap);
    audiohw::Status setDevice(audiohw::DeviceId device);
    audiohw::Status setChannelMap(std::vector<std::int32_t> map);
    std::vector<std::int32_t> channelMap() const;
    int deviceChannels() const;
    std::uint64_t underruns() const;

    // Graph, with graphMutex_ held.
    void changed();
    void publishPlan();
    void prepareNode(AudioNode& node, int channels);
    bool reaches(const AudioNode* from, const AudioNode* to) const;
    void removeConnections(const AudioNode* node, bool outputs, bool inputs);
    void adoptChannels(int channels, bool publish = true);
    audiohw::Status openStream();
    /// Takes `rate` as the engine's; true when it differs from the one before.
    bool adoptRate(double rate);
    void rateChanged() const;

    void deliver();
    void collectDeadwood(bool renderStopped);
    void runNotifier();

    Options options_;
    std::shared_ptr<audiohw::AudioHardware> hardware_;
    std::unique_ptr<audiohw::OutputStream> stream_;
    std::optional<audiohw::DeviceId> device_;
    std::vector<std::int32_t> channelMap_;

    std::atomic<double> sampleRate_{48000};
    RateObserver rateObserver_;
    std::atomic<int> channels_{2};
    int maxFrames_ = 4096;

    mutable std::recursive_mutex graphMutex_;
    std::vector<std::shared_ptr<AudioNode>> nodes_;
    std::vector<Connection> connections_;
    std::shared_ptr<MixerNode> mainMixer_;
    std::shared_ptr<OutputNode> output_;
    int batchDepth_ = 0;
    bool dirty_ = false;

    RenderGate gate_;
    std::mutex holdMutex_;
    std::atomic<RenderPlan*> plan_{nullptr};
    std::shared_ptr<RenderPlan> planOwner_;
    std::atomic<std::int64_t> clockBase_{0};
    std::atomic<std::int64_t> lastRenderTime_;
    std::atomic<std::int64_t> renderEnd_{0};
    std::atomic<std::uint64_t> skipped_{0};

    SpscQueue<RetiredObject*> retired_{kRetireCapacity};
    std::unique_ptr<QueueContext> renderContext_;
    std::unique_ptr<MainContext> mainContext_;

    std::recursive_mutex deliveryMutex_;
    std::mutex deadwoodMutex_;
    std::vector<std::pair<std::shared_ptr<void>, RenderGate::Ticket>> deadwood_;
    std::mutex tapsMutex_;
    std::vector<std::weak_ptr<MixerTap>> taps_;

    std::unique_ptr<StreamReader> streamReader_;

    std::mutex notifierMutex_;
    std::condition_variable notifierWake_;
    bool notifierStopping_ = false;
    std::thread notifier_;
};

} // namespace qv::audio
