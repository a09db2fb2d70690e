#pragma once
// A player: plays scheduled PCM buffers (optionally looping one endlessly) and streams (file segments
// read from disk, voices shifted in rate and pitch, both written ahead by the engine's stream readers)
// in order, starting at once or at an exact sample time of the engine's render clock. What plays can be
// replaced from a given frame on, with a crossfade (a voice whose rate or pitch changes while it plays).
//
// Threads: the control methods (schedule, play, pause, stop, reset) are main-thread only; volume and
// pan may be set from any thread; the queries are any thread. Changes reach the render thread through
// a bounded command queue and take effect at the start of the next block (at once while the engine is
// not running). Completion handlers run on the engine's notifier thread (or in drainNotifications),
// never on the render thread; hand over to the main thread from there.
//
// Pan law: an equal-power balance. Each side's gain is min(1, sqrt(2) * cos or sin of
// (pan + 1) * pi / 4): at 0 both sides pass at unity, at -1 or +1 the far side is silent and the near
// side at unity. Mono audio is laid on both sides first. Pan acts on two-channel outputs only.
// Volume and pan are read once per block and ramped across it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/AudioFile.h"
#include "platform/audio/AudioNode.h"
#include "platform/audio/AudioTime.h"
#include "platform/audio/PcmBuffer.h"
#include "platform/audio/SpscQueue.h"

namespace qv::audio {

class RingStream;

struct ScheduleOptions {
    /// Plays the buffer again and again, seamlessly, until the player is stopped or reset; nothing
    /// scheduled after it plays.
    bool loops = false;
    /// The frames played: [firstFrame, firstFrame + frameCount) of the buffer, clipped to its length;
    /// a count of 0 reaches the end. A loop repeats this range. Lets many voices play slices of one
    /// shared buffer without copies.
    std::uint32_t firstFrame = 0;
    std::uint32_t frameCount = 0;
    /// Frames into the range where playing begins (a loop's later passes start at the range's start).
    std::uint32_t offset = 0;
};

class PlayerNode final : public AudioNode {
public:
    /// How a scheduled buffer or segment left the player.
    enum class Completion : std::uint8_t {
        played,  // its last frame has been rendered
        dropped, // stop, reset or detach took it away before that
    };
    /// Runs once per scheduled buffer or segment, when it leaves the player. Notifier thread.
    using CompletionHandler = std::function<void(Completion)>;

    /// Buffers and segments scheduled and not yet handed back to the notifier, at most: scheduling
    /// refuses more, which is what lets the render side keep every one it cannot hand back yet.
    static constexpr int kMaxScheduled = 64;
    static constexpr int kCommandCapacity = 256;

    PlayerNode();
    ~PlayerNode() override;

    /// Queues `buffer` (float, the player's rate; any channel count, laid onto the player's output as
    /// ChannelMix says), or the range of it that `options` names. `at` is a sample time on the player's
    /// own timeline (frames since it started); without it the buffer follows what is queued. False when
    /// the player is not attached, the buffer or range is empty, the buffer is not float, or
    /// kMaxScheduled items are pending.
    bool scheduleBuffer(std::shared_ptr<const PcmBuffer> buffer, std::optional<AudioTime> at = std::nullopt,
                        ScheduleOptions options = {}, CompletionHandler completion = {});
    /// Queues frames [startFrame, startFrame + frameCount) of `file` (clipped to its length), read
    /// ahead on the engine's stream reader and converted to the engine's rate. The first part is read
    /// before this returns (blocking I/O on the calling thread), so a start right after it does not
    /// wait for the disk. False when the range is empty, the player is not attached, or the file cannot
    /// be streamed (`error` says why).
    bool scheduleSegment(std::shared_ptr<AudioFile> file, std::int64_t startFrame, std::uint32_t frameCount,
                         std::optional<AudioTime> at = std::nullopt, CompletionHandler completion = {},
                         AudioError* error = nullptr);
    /// Queues a stream made (and read ahead, or not) by the caller, on any thread, at the engine's rate;
    /// from here the engine's stream reader fills it. No I/O. A stream not ready to start when its turn
    /// comes (RingStream::readyToStart) is waited for: the player's time stands still, no underrun is
    /// counted. False when the player is not attached, the stream is at another rate, or kMaxScheduled
    /// items are pending (`error` says why).
    bool scheduleStream(std::shared_ptr<RingStream> stream, std::optional<AudioTime> at = std::nullopt,
                        CompletionHandler completion = {}, AudioError* error = nullptr);

    /// Replaces what plays from player time `at` on: `stream`'s first frame belongs at `at`; over
    /// `fadeFrames` it fades in while what played until then fades out, and then everything scheduled
    /// before it is dropped (their completions see `dropped`); what is scheduled after it follows it. A stream not
    /// ready by `at` takes over as soon as it is, skipping the frames it missed; until then what plays goes on. A
    /// switch not begun yet is replaced by the next (and dropped). The engine's stream reader fills the stream. False
    /// as scheduleStream.
    bool switchToStream(std::shared_ptr<RingStream> stream, std::int64_t at, int fadeFrames,
                        CompletionHandler completion = {}, AudioError* error = nullptr);
    /// The same into the range of `buffer` that `options` names, its first frame at `at`. With
    /// `alignFrames`, for audio that is what plays rendered another way (the same sound, its phases not
    /// the same): the buffer's start is moved by up to that many frames either way to where it best
    /// matches what plays over the crossfade, and the crossfade's gains follow how alike the two are
    /// there, so their sum keeps the level they share. Up to kMaxAlignFrames, over a fade of up to
    /// kMaxAlignedFade frames on up to kAlignChannels channels; beyond those, a plain crossfade.
    bool switchToBuffer(std::shared_ptr<const PcmBuffer> buffer, ScheduleOptions options, std::int64_t at,
                        int fadeFrames, CompletionHandler completion = {}, int alignFrames = 0);
    static constexpr int kMaxAlignFrames = 256;
    static constexpr int kMaxAlignedFade = 1024;
    static constexpr int kAlignChannels = 8;

    /// Starts (or resumes after pause) at the start of the next block.
    void play();
    /// Starts exactly at `when` (a sample time on the engine's render clock, `OutputNode::lastRenderTime`'s
    /// timeline): the first frame sounds at that sample, anywhere inside a block. A time stated at another
    /// rate is converted to the engine's. A time already past starts at the next block, from the first frame.
    void playAt(const AudioTime& when);
    /// Holds the position; play() resumes from it.
    void pause();
    /// Stops and drops everything scheduled (their completions run); the player's time starts over.
    void stop();
    /// As stop, and forgets the volume and pan ramps.
    void reset();
    /// True from play()/playAt() until pause(), stop() or reset(), also while it waits for its start
    /// time or has run out of audio.
    bool isPlaying() const { return playing_.load(std::memory_order_relaxed); }

    /// Linear gain, 0 and up (clamped); pan -1 (left) .. +1 (right), clamped.
    void setVolume(float volume);
    float volume() const { return volume_.load(std::memory_order_relaxed); }
    void setPan(float pan);
    float pan() const { return pan_.load(std::memory_order_relaxed); }

    /// The engine's last render time while this player is attached, playing and the engine has rendered.
    std::optional<AudioTime> lastRenderTime() const;
    /// The player's own sample time (frames since its start; negative before a future start) at a
    /// time of the render clock. Nothing while the player is stopped.
    std::optional<AudioTime> playerTimeForNodeTime(const AudioTime& nodeTime) const;

    /// Any thread. Blocks in which a streamed segment had not been read in time: the rest of such a
    /// block is silent, and the audio goes on where it stopped once the data is there.
    std::uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }

protected:
    int maxInputs() const override { return 0; }
    void prepareNode(double sampleRate, int maxFrames, int channels) override;
    void applyCommands(RenderContext& context) noexcept override;
    void render(const RenderBlock& block, RenderInputs& inputs, RenderContext& context) noexcept override;
    void detached(RenderContext& context) override;

private:
    struct Item;
    struct Command {
        enum class Type : std::uint8_t { schedule, switchTo, play, playAt, pause, stop, reset };
        Type type = Type::play;
        Item* item = nullptr;
        std::int64_t time = 0;
        int fade = 0;
        int align = 0;
    };
    /// A switch to another item (switchToStream, switchToBuffer), render side.
    struct Switch {
        Item* item = nullptr;
        std::int64_t at = 0;      // player time of the item's first frame
        int fade = 0;             // frames
        int faded = 0;            // frames of the crossfade rendered
        bool active = false;      // the crossfade has begun
        std::int64_t skipped = 0; // frames of the item passed over because it was not ready at `at`
        int align = 0;            // frames the item's start may move by to match what plays
        bool aligned = false;     // the crossfade plays from the scratch planes, with gains `likeness` sets
        float likeness = 0;       // the two sides' correlation over the crossfade
    };
    enum class State : std::uint8_t { stopped, waiting, playing, paused };

    /// Queues a command and, while the engine is not rendering, applies it at once.
    bool send(const Command& command);
    Item* makeItem(std::shared_ptr<const PcmBuffer> buffer, std::shared_ptr<RingStream> stream,
                   const ScheduleOptions& options, std::optional<AudioTime> at, CompletionHandler completion);
    bool enqueue(std::shared_ptr<const PcmBuffer> buffer, std::shared_ptr<RingStream> stream,
                 const ScheduleOptions& options, std::optional<AudioTime> at, CompletionHandler completion);
    bool sendSwitch(Item* item, std::int64_t at, int fadeFrames, int alignFrames = 0);
    /// Whether a stream may be queued now (attached, at the engine's rate, room); `error` says why not.
    bool takesStream(const RingStream* stream, AudioError* error) const;
    void dropAll(RenderContext& context) noexcept;
    void dropAfterSwitch(RenderContext& context) noexcept;
    /// Hands an item back, or keeps it (in order) until the notifier has room again.
    void retire(Item* item, RenderContext& context) noexcept;
    void retireKept(RenderContext& context) noexcept;
    void finishFront(RenderContext& context) noexcept;
    /// Writes up to `frames` frames of the front item into out[.. at + n); returns n.
    int renderItem(Item& item, const RenderBlock& out, int at, int frames) noexcept;
    /// Passes over `frames` frames of an item without playing them; returns how many it could.
    static std::int64_t skipItem(Item& item, std::int64_t frames) noexcept;
    /// The switch is due: begins its crossfade once its item has caught up with the player's time.
    void beginSwitch() noexcept;
    /// Renders the next piece of the crossfade at out[at ..); returns its frames.
    int renderCrossfade(const RenderBlock& out, int at, RenderContext& context) noexcept;
    /// An aligned switch's beginning: both sides of its crossfade rendered into the scratch planes, the
    /// incoming buffer moved to where it best matches the outgoing side; false where it cannot be (too many
    /// channels, too long a fade), and the crossfade is then a plain one.
    bool prepareAlignedFade(int channels) noexcept;
    /// Moves a buffer item's position by `frames` (either way, round its loop).
    static void seekItem(Item& item, std::int64_t frames) noexcept;
    void completeSwitch(RenderContext& context) noexcept;
    void applyGains(const RenderBlock& out, int from) noexcept;
    void publishAnchor(std::int64_t blockEnd) noexcept;

    // Control side.
    SpscQueue<Command> commands_{kCommandCapacity};
    std::shared_ptr<std::atomic<int>> outstanding_;
    std::atomic<bool> playing_{false};
    std::atomic<float> volume_{1.0f};
    std::atomic<float> pan_{0.0f};
    std::atomic<double> sampleRate_{48000};

    // Render side (audio thread, or whoever holds the render gate).
    Item* items_[kMaxScheduled] = {};
    int itemHead_ = 0;
    int itemCount_ = 0;
    // Items the notifier had no room for, oldest first. Every live item fits: no more than kMaxScheduled
    // are ever scheduled and not yet handed back.
    Item* kept_[kMaxScheduled] = {};
    int keptHead_ = 0;
    int keptCount_ = 0;
    // Scheduled after a switch that has not completed: they follow its item.
    Item* afterSwitch_[kMaxScheduled] = {};
    int afterSwitchCount_ = 0;
    // An aligned crossfade's two sides: what played [channel][frame], and what comes with the room either
    // side that the alignment searches.
    std::vector<float> fadeFrom_, fadeTo_;
    Switch switch_;
    State state_ = State::stopped;
    std::int64_t startTime_ = 0; // render-clock start while waiting; INT64_MIN = the next block
    std::int64_t playerTime_ = 0;
    float gainsNow_[2] = {1, 1};
    bool rampFromNow_ = true;

    // Published by the render thread: the player time at a render-clock time (a small seqlock).
    std::atomic<std::uint32_t> anchorSeq_{0};
    std::atomic<std::int64_t> anchorNode_{0};
    std::atomic<std::int64_t> anchorPlayer_{0};
    std::atomic<std::uint8_t> anchorState_{0}; // 0 none, 1 running, 2 frozen (paused)
    std::atomic<std::uint64_t> underruns_{0};
};

} // namespace qv::audio
