#pragma once
// The live playback engine: a house (broadcast) and a monitor audio graph, each with a bus mixer and a
// fixed pool of twelve voice slots, the decoded-audio cache, the master meters and the device state.
// Pads fire onto slots (decoded from memory or streamed from disk), through each slot's effect chain,
// with fades, ducking, quantized starts and end handling; busy slots are published as `voices`.
//
// Threads: an AudioEngine is a QObject of the main thread; every field below is read and written there.
// Off the main thread run only: decoding, prefetch, the rendering ahead of pads' rates and pitches and
// the opening of streamed files on the serial "quorvales.audio.cache" queue (a fire of a file not in the
// cache starts its voice when that is done), the graphs' stream readers (which also shift the voices that
// play rate and pitch as they go), device enumeration on a worker after a debounce, the meter tap on the
// graph's notifier thread (meeting the main thread in the meter mailbox), player completions on the
// notifier thread, the conversion of sounding voices' decoded audio to their output's new rate (on the
// detached pool), and the render thread inside the two graphs, which never runs the time-stretcher.
// Each hands its result to the main thread with a queued call before state changes.
//
// Time: every deferred piece of main-thread work (start and end work, fade steps, the 1/30 s meter and
// housekeeping timer, debounces) runs on the engine's EngineClock: Qt timers in the application, a
// manual clock in tests (advanced together with the dummy device's pump).
//
// Which file implements what (one group per file):
//   AudioEngine.cpp         construction, the transport's values, engine start, pools, housekeeping,
//                           tear-down
//   AudioEngineVoices.cpp   voice publication and per-pad readouts
//   AudioEngineEffects.cpp  per-voice effect chain and volume law
//   AudioEngineFades.cpp    fades, ducking, hard stop, stopping every voice
//   AudioEngineFire.cpp     firing, beat quantize and transport clock, voice start and end, decoded start
//   AudioEngineStreaming.cpp streamed start, segment passes and loop re-arms, underrun counts
//   AudioEngineShift.cpp    rate and pitch of a sounding voice: live changes, where its time is in its range
//   AudioEngineSegments.cpp long files at a rate and pitch: segments rendered ahead, shared by their voices
//   AudioEngineCache.cpp    decoded-audio cache, prefetch and fire readying hand-offs (the decode folder
//                           does the work)
//   AudioEngineMeters.cpp   master meters and spectrum hand-offs
//   AudioEngineDevices.cpp  device discovery and hot-plug; device assignment, sample rate (and what
//                           follows a rate change), buffer size
//   AudioEngineRouting.cpp  bus routing, house channels and placement; bus test tone
#include <QObject>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/AudioEngineOptions.h"
#include "engine/EngineCache.h"
#include "engine/EngineFiring.h"
#include "engine/EngineReadouts.h"
#include "engine/EngineRouting.h"
#include "engine/core/EngineClock.h"
#include "engine/core/EngineTransport.h"
#include "engine/core/HousePlacement.h"
#include "engine/core/VoiceShift.h"
#include "engine/core/VoiceSlot.h"
#include "engine/decode/AudioFileResolver.h"
#include "engine/decode/CachedAudio.h"
#include "engine/decode/StreamOpening.h"
#include "model/AudioBusChannel.h"
#include "model/AudioBusId.h"
#include "model/CueEffects.h"
#include "model/SoundButton.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/AudioTime.h"
#include "platform/audio/PcmBuffer.h"
#include "platform/audio/PlayerNode.h"
#include "platform/audio_hw/AudioHardware.h"
#include "platform/core/Date.h"
#include "platform/core/SerialQueue.h"
#include "platform/core/Uuid.h"

namespace qv::audio {
class AudioGraphEngine;
class EffectNode;
class MixerNode;
class ParametricEQ;
class Reverb;
class RingStream;
} // namespace qv::audio

namespace qv {

class DecodedAudioCache;
struct ShowSet;
class FireLookupMemo;
class MasterMeters;

class AudioEngine final : public QObject,
                          public EngineFiring,
                          public EngineRouting,
                          public EngineReadouts,
                          public EngineCache {
    Q_OBJECT

public:
    static constexpr int poolSize = 12;
    /// Files longer than this (seconds) are streamed, never decoded whole or cached.
    static constexpr double kStreamThresholdSeconds = 45.0;
    /// How long a fire whose file is not in memory waits for it to be read: past it, the fire fails with
    /// kDiskDidNotAnswer and never sounds. Settable for tests.
    static constexpr std::chrono::milliseconds kFireReadBound{2000};
    void setFireReadBound(std::chrono::milliseconds bound) { fireReadBound_ = bound; }

    using Options = AudioEngineOptions;
    /// A decoded file held in memory (the whole file in `stereoFormat`).
    using CachedAudio = qv::CachedAudio;

    /// One voice slot of a pool (engine/core/VoiceSlot.h).
    using Slot = VoiceSlot;
    using SlotPtr = std::shared_ptr<Slot>;
    using Pool = std::vector<SlotPtr>;

    enum class ChannelScope { output, input };

    // =====================================================================================================
    // Construction and lifecycle (AudioEngine.cpp)
    // =====================================================================================================
    /// Builds both graphs on `hardware` (their default output device), both pools, the meter tap and the
    /// housekeeping timer, and starts both graphs. Never fails; a graph that cannot start is retried by
    /// housekeeping.
    explicit AudioEngine(std::shared_ptr<audiohw::AudioHardware> hardware, Options options = {},
                         QObject* parent = nullptr);
    ~AudioEngine() override;

    /// Prepares and starts one graph; on failure prints "Quorvales engine start failed: ..." and retries
    /// once. The same failure again (no sound server yet, retried by every housekeeping pass) is not
    /// printed again until the graph has started.
    void startQuiet(audio::AudioGraphEngine& engine);
    /// Appends poolSize new slots wired on `engine` to `bus` in `format`, prepared as a new pool is.
    void buildPool(Pool& pool, audio::AudioGraphEngine& engine, const std::shared_ptr<audio::MixerNode>& bus,
                   const audio::AudioFormat& format);
    void startHousekeeping();
    /// Reclaims voices whose end work did not run; restarts stopped graphs.
    void housekeep();
    /// One tick of the 1/30 s timer: meters, and housekeeping every sixth tick.
    void meterTick();
    void stockSoundsRefreshed() override;
    /// The application became active: restarts stopped graphs, re-asserts the output maps. Runs on its
    /// own when the observed application (Options::application) reports that it is active.
    void applicationBecameActive();

    bool suppressUIPublish() const { return suppressUIPublish_; }
    void setSuppressUIPublish(bool suppress) override;

    // The transport (EngineFiring): one record, handed over by applyTransport only, and its values one by one.
    const EngineTransport& transport() const override { return transport_; }
    void applyTransport(const EngineTransport& transport) override;
    float masterVolume() const { return transport_.masterVolume; }
    bool isPaused() const { return transport_.paused; }
    bool ducking() const { return transport_.ducking; }
    float duckAmount() const { return transport_.duckAmount; }
    bool volumeNormalization() const { return transport_.volumeNormalization; }
    bool monitorMode() const { return transport_.monitorMode; }
    double fadeInDefault() const { return transport_.fadeInDefault; }
    double fadeOutDefault() const { return transport_.fadeOutDefault; }
    bool crossFade() const { return transport_.crossFade; }
    bool autoFade() const { return transport_.autoFade; }
    bool loopGlobal() const { return transport_.loopGlobal; }
    bool quantizeStack() const { return transport_.quantizeStack; }
    double quantizeBPM() const { return transport_.quantizeBPM; }
    double quantizeBeats() const { return transport_.quantizeBeats; }

    // The graphs, pools and formats.
    audio::AudioGraphEngine& broadcast() const { return *broadcast_; }
    audio::AudioGraphEngine& monitor() const { return *monitor_; }
    const std::shared_ptr<audio::MixerNode>& bBus() const { return bBus_; }
    const std::shared_ptr<audio::MixerNode>& mBus() const { return mBus_; }
    const Pool& bSlots() const { return bSlots_; }
    const Pool& mSlots() const { return mSlots_; }
    const audio::AudioFormat& stereoFormat() const { return *stereoFormat_; }
    const audio::AudioFormat& houseFormat() const { return *houseFormat_; }
    engine::EngineClock& clock() const { return *clock_; }
    const std::shared_ptr<audiohw::AudioHardware>& hardware() const { return hardware_; }
    /// Delivers both graphs' pending completions and tap buffers on the calling thread (tests run the
    /// graphs without notifier threads).
    void deliverNotifications();

    // =====================================================================================================
    // Voice readouts and publication (AudioEngineVoices.cpp)
    // =====================================================================================================
    const std::vector<VoiceInfo>& voices() const override { return voices_; }
    /// Rebuilds `voices` from the busy slots (house pool first) and notifies, on every call outside a
    /// fire; within one, once as the fire ends.
    void publishVoices();
    bool isPlaying() const override;
    std::optional<VoiceInfo> nowPlaying() const override;
    bool isButtonPlaying(const Uuid& buttonId) const override;
    std::optional<Uuid> lastBusySlot() const override;
    bool isSlotBusy(const Uuid& slotId) const override;
    double total(const Uuid& buttonId) const override;
    double elapsed(const Uuid& buttonId) const override;
    double displayElapsed(const Uuid& buttonId) const override;
    double playheadProgress(const Uuid& buttonId) const override;

    // =====================================================================================================
    // Per-voice effect chain and volume law (AudioEngineEffects.cpp)
    // =====================================================================================================
    /// Sets the slot's nodes from `effects`; rewires only when the set of active stages changes.
    void applyFX(Slot& slot, const CueEffects& effects);
    /// A new rate or pitch is heard within kLiveShiftSeconds and a crossfade: the voice goes on from where
    /// it is in a stream the stream reader shifts (or in the cached audio at that shift, or unshifted).
    void updateEffects(const Uuid& buttonId, const CueEffects& effects) override;
    /// Seconds past the last rendered block at which a live change of rate or pitch takes over.
    static constexpr double kLiveShiftSeconds = 0.02;
    /// Frames over which it crossfades from what played.
    static constexpr int kShiftFadeFrames = 512;
    /// A live change has settled once no other comes for this long (a fader drag sends one a block).
    static constexpr double kShiftSettleSeconds = 0.5;
    /// How far ahead a move to a rendering looks for a silence before it crossfades.
    static constexpr double kMoveSilenceSeconds = 1.0;
    static void configureReverbToneDefaults(audio::ParametricEQ& reverbTone);
    static void applyReverbTone(audio::ParametricEQ& reverbTone, float hpf, float lpf);
    /// The volume law: writes the slot's baseVolume, duckResidual and usesGlobalDuck from `effects`
    /// and returns the player volume (ducked when `ducking` is on).
    float applyVolumeLaw(Slot& slot, const CueEffects& effects) const;

    // =====================================================================================================
    // Fades, ducking and stopping (AudioEngineFades.cpp)
    // =====================================================================================================
    void fadeOut(const Uuid& slotId, double duration) override;
    void fadeInSlot(const SlotPtr& slot, float target, double duration);
    void hardStop(Slot& slot, bool engineIsMonitor);
    /// Hard-stops every busy slot of one pool (pool order), publishing after each.
    void hardStopPool(bool monitorPool);
    void hardStopPad(const std::optional<Uuid>& padId) override;
    /// A graph's stream now runs at another rate (called before it renders at it): the formats and the
    /// cache follow, and each sounding voice of that graph falls silent now and goes on where it was, in
    /// audio made for the new rate: a loop from its place in the loop, a fade to its end, an end fade
    /// still to come (AudioEngineDevices.cpp).
    void followGraphRate(bool monitor);
    void stopAllVoices() override;
    void fadeAllBusy(double seconds) override;
    void dropPendingFires() override { ++fireEpoch_; }

    // =====================================================================================================
    // Firing, quantize, decoded and streamed starts (AudioEngineFire.cpp, the streamed start in
    // AudioEngineStreaming.cpp)
    // =====================================================================================================
    void play(const SoundButton& button, bool multiPlay, std::optional<double> fadeIn = std::nullopt,
              std::optional<double> fadeOutDuration = std::nullopt, EndedAction onEnded = {},
              FailedAction onFailed = {}) override;
    SlotPtr reacquireSlot(const SlotPtr& preferred, bool useMonitor);
    std::optional<double> transportElapsedSeconds() const;
    double quantizeDelayToBeatGrid() const;
    double peekQuantizeDelay() const override;
    std::optional<audio::AudioTime> futureHostTime(const audio::AudioGraphEngine& engine, double delay) const;
    void completeFireOnSlot(const SlotPtr& slot, const SoundButton& button, const std::string& path, bool useMonitor,
                            std::optional<double> fadeIn, std::optional<double> fadeOutDuration, double quantizeDelay,
                            EndedAction onEnded, const CachedAudio& cached);
    void completeFireOnSlotFromFile(const SlotPtr& slot, const SoundButton& button, const std::string& path,
                                    bool useMonitor, std::optional<double> fadeIn,
                                    std::optional<double> fadeOutDuration, double quantizeDelay, EndedAction onEnded,
                                    OpenedStream opened);
    const std::optional<std::string>& lastFireNote() const override { return lastFireNote_; }

    // =====================================================================================================
    // Underruns (AudioEngineStreaming.cpp)
    // =====================================================================================================
    /// Blocks of streamed voices that went silent because their file was not read in time, per engine
    /// (the house or the monitor graph, so per device) since the engine was made. Read from the players
    /// by the meter timer, which logs each voice's new underruns and notifies.
    std::uint64_t streamUnderruns(bool monitor) const { return streamUnderruns_[monitor ? 1 : 0]; }
    /// Underruns the device itself reported (the render came too late for the sound server), per engine.
    std::uint64_t deviceUnderruns(bool monitor) const { return deviceUnderruns_[monitor ? 1 : 0]; }
    /// Meter timer: takes in the players' underrun counts.
    void collectUnderruns();

    // =====================================================================================================
    // Decoded-audio cache, prefetch, resolving and decoding (AudioEngineCache.cpp)
    // =====================================================================================================
    void prefetch(const std::vector<std::string>& paths) override;
    void prefetchPads(const std::vector<const SoundButton*>& pads) override;
    /// See DecodedAudioCache::prefetchAhead for what is listed off the main thread.
    void prefetchShow(std::shared_ptr<const ShowSet> show, const std::vector<const SoundButton*>& page) override;
    void prefetchNext(const std::string& path) override;
    void invalidateBufferCache(const std::string& path) override;
    /// See FireLookupMemo.
    std::optional<AudioFileResolver::FireLookup> knownFile(const std::optional<std::string>& stored) const override;
    void lookUpFiles(const std::vector<std::string>& stored) override;
    void forgetFile(const std::string& stored) override;
    /// Paths whose look-up is still out (tests wait for none).
    std::size_t lookUpsOut() const { return lookingUp_.size(); }
    /// The entry under the resolved path while its file is unchanged on disk.
    std::optional<CachedAudio> bufferIfCached(const std::string& path);
    /// The cache itself (entry count, pending decodes).
    DecodedAudioCache& decodedAudioCache() const { return *bufferCache_; }

    // =====================================================================================================
    // Master meters and spectrum (AudioEngineMeters.cpp)
    // =====================================================================================================
    float levelL() const override;
    float levelR() const override;
    float peakHoldL() const override;
    float peakHoldR() const override;
    const std::vector<float>& spectrum() const override;
    bool rtaEnabled() const override;
    void setRtaEnabled(bool on) override;
    MasterMeters& masterMeters() const { return *meters_; }
    void installMeter();
    void flushMeters();

    // =====================================================================================================
    // Device discovery, hot-plug, assignment, rate and buffer size (AudioEngineDevices.cpp)
    // =====================================================================================================
    const std::vector<OutputDevice>& outputDevices() const override { return outputDevices_; }
    const std::vector<AudioDeviceInfo>& detailedOutputDevices() const override { return detailedOutputDevices_; }
    const std::vector<AudioDeviceInfo>& detailedInputDevices() const override { return detailedInputDevices_; }
    std::optional<std::uint32_t> broadcastDeviceID() const override { return broadcastDeviceID_; }
    std::optional<std::uint32_t> monitorDeviceID() const override { return monitorDeviceID_; }
    const std::optional<std::string>& lastRoutingError() const override { return lastRoutingError_; }
    bool devicesBusy() const override { return devicesBusy_; }
    /// Any thread; reads the hardware once; touches no engine state.
    static std::vector<AudioDeviceInfo> enumerateDevices(audiohw::AudioHardware& hardware);
    /// Total channels of a device in one direction; 0 on any failure (or a dead device).
    int channelCount(std::uint32_t device, ChannelScope scope) const;
    void refreshDevices() override;
    void scheduleHotplugRefresh(std::function<void()> completion, double delay) override;
    void installDeviceChangeListener(std::function<void()> handler) override;
    bool soundServerUp() const override { return soundServerUp_; }
    void adoptAliveOutputsIfNeeded();
    int primaryOutputChannelCount() const override;
    bool setDeviceSampleRate(double rate, std::uint32_t device) override;
    double outputRate(bool monitor) const override;
    double stereoRate() const override { return stereoFormat_->sampleRate(); }
    bool setDeviceBufferFrames(std::uint32_t frames, std::uint32_t device) override;
    /// Tests: waits for the enumeration in flight on the device queue, then delivers its result here.
    void settleDeviceWork();

    // =====================================================================================================
    // Bus routing, house channels and the bus test tone (AudioEngineRouting.cpp)
    // =====================================================================================================
    float broadcastBusGain() const { return broadcastBusGain_; }
    float monitorBusGain() const { return monitorBusGain_; }
    const std::map<AudioBusId, std::vector<int>>& busPhysicalMaps() const { return busPhysicalMaps_; }
    const std::map<AudioBusId, float>& busGainTable() const { return busGainTable_; }
    int houseChannelCount() const { return houseChannelCount_; }
    bool applyFullRouting(std::optional<std::uint32_t> houseDevice, int houseChannelCount,
                          std::optional<std::uint32_t> monitorDevice,
                          const std::map<AudioBusId, std::vector<int>>& busMaps,
                          const std::map<AudioBusId, float>& busGains) override;
    void setBusGains(const std::map<AudioBusId, float>& gains) override;
    void reassertHardwareOutputMaps();
    void playTestTone(AudioBusId bus, double seconds) override;
    /// The matrix that lays a voice with `sends` onto the house channels (inactive on a stereo house).
    engine::HousePlacement housePlacement(const std::vector<BusSend>& sends) const;
    /// A decoded voice's audio laid on its buses' house channels (the source itself on a stereo house).
    std::shared_ptr<audio::PcmBuffer> placeOnHouseChannels(const std::shared_ptr<audio::PcmBuffer>& source,
                                                           const std::vector<BusSend>& sends) const;

signals:
    void voicesChanged();
    void masterVolumeChanged();
    void isPausedChanged();
    void duckingChanged();
    void levelsChanged(); // levelL, levelR, peakHoldL, peakHoldR
    void spectrumChanged();
    void outputDevicesChanged();
    void detailedOutputDevicesChanged();
    void detailedInputDevicesChanged();
    void broadcastDeviceIDChanged();
    void monitorDeviceIDChanged();
    void lastRoutingErrorChanged();
    void lastFireNoteChanged();
    void devicesBusyChanged();
    /// soundServerUp changed: the server was lost (voices stopped), or it is back with House and Monitor
    /// on the devices they played on before, found by name, where the server lists them again.
    void soundServerChanged();
    void underrunsChanged(); // streamUnderruns, deviceUnderruns, and each voice's in `voices`

private:
    /// Bus mixers' output volume: master x bus gain.
    void applyMaster();
    /// Pauses (or resumes) every busy slot's player and sets the flag; notifies on every call.
    void setPaused(bool paused);
    /// Every sounding voice, not fading, at its ducked or its own level.
    void applyDuck();

    // Observable setters: every assignment notifies.
    void setLastFireNote(std::optional<std::string> note);
    void setLastRoutingError(std::optional<std::string> error);
    void setDevicesBusy(bool busy);
    void setBroadcastDeviceID(std::optional<std::uint32_t> id);
    void setMonitorDeviceID(std::optional<std::uint32_t> id);

    // Shared by the decoded and the streamed start (AudioEngineFire.cpp).
    float setUpVoice(Slot& slot, const SoundButton& button, const std::string& path, bool useMonitor, double start,
                     double end, double sampleRate);
    void startVoice(const SlotPtr& slot, bool useMonitor, double delay, double fadeInLength, float startingVolume);
    /// The completion of the voice's last scheduled item: ends the voice once its frames have played.
    audio::PlayerNode::CompletionHandler endWhenPlayed(const SlotPtr& slot);
    /// Ends the voice when its last frame has played (`endWhenPlayed`), fading out over `endFade` seconds
    /// from `endFade` before it by the player's own clock; `onEnded` runs when the end begins.
    void armVoiceEnd(const SlotPtr& slot, double length, double endFade, double delay, EndedAction onEnded);
    void startEndFadeWhenDue(const SlotPtr& slot, std::uint64_t voice, double fadeStart, double endFade, double wait);
    /// The voice reached its end: runs its ended action once (the end fade or the last frame, whichever
    /// comes first) and, without `fade`, stops it.
    void reachEnd(Slot& slot, double fade);
    double endFadeLength(const CueEffects& effects, std::optional<double> fadeOutDuration) const;
    /// Queues one pass of the voice's range (a loop re-arms the next on each played pass); `stream` is
    /// one readied off the main thread, else a pass is made here and left to the stream reader.
    bool armSegment(const SlotPtr& slot, std::int64_t startFrame, std::uint32_t frameCount,
                    std::shared_ptr<audio::FileStream> stream = nullptr);
    SlotPtr findFreeSlot(bool useMonitor);
    /// The slot's audio goes on at its wanted rate and pitch from a little after where it has got to.
    void shiftLive(const SlotPtr& slot);
    /// A rendering of `path` has been stored: voices shifted as they play at its shift move over to it,
    /// where neither can be heard when such a place comes within kMoveSilenceSeconds, else with a
    /// crossfade of kShiftFadeFrames kLiveShiftSeconds ahead (as a live change does).
    void moveToRendering(const std::string& path);
    /// The slot's moves to its rendering; false when one waits for a change under way (moveWork retries).
    bool moveSlotToRendering(const SlotPtr& slot);
    /// A voice shifted as it plays after a live change: once its shift has held for kShiftSettleSeconds,
    /// its audio is rendered at that shift (or found rendered) and the voice moves over to it.
    void renderWhenSettled(const SlotPtr& slot);
    /// Queues a loop's rendering: [0, lead) once, then [lead, lead + pass) looping, from `offset` frames
    /// into the first pass.
    static bool scheduleLoopRendering(audio::PlayerNode& player, std::shared_ptr<const audio::PcmBuffer> buffer,
                                      std::uint32_t lead, std::uint32_t pass);
    // Long files at a rate and pitch (AudioEngineSegments.cpp): a streamed file's range rendered ahead in
    // segments on the cache's render workers, shared by the voices that play it at that shift.
    struct SegmentVoice;
    struct Segmented;
    /// A streamed voice at a rate and pitch (not a loop) plays its range's segments once they cover it.
    void joinSegments(const SlotPtr& slot);
    /// The voice plays something else now (a live change): it no longer takes segments.
    void leaveSegments(const Slot& slot);
    /// Forgets the voices that ended, and the renderings left without voices.
    void pruneSegments();
    /// Renders the next segment, unless the rendering is far enough ahead of its voices or done.
    void stepSegments(const std::shared_ptr<Segmented>& rendering);
    /// Moves a voice from its live stream to the segments when they cover where it will be; false if not yet.
    bool moveToSegments(Segmented& rendering, SegmentVoice& voice);
    /// Tries the rendering's voices that have not moved over again shortly.
    void retryMoveToSegments(const std::shared_ptr<Segmented>& rendering);
    /// Queues the voice's segments up to the one after the one it plays.
    void topUpSegments(Segmented& rendering, SegmentVoice& voice);
    audio::PlayerNode::CompletionHandler segmentPlayed(Segmented& rendering, const SegmentVoice& voice,
                                                       std::int64_t index);
    void segmentEnded(const std::shared_ptr<Segmented>& rendering, const SlotPtr& slot, std::uint64_t voice,
                      std::int64_t index);
    std::vector<std::shared_ptr<Segmented>> segmented_;
    /// The slot's player time now (frames since it started), 0 before it has rendered.
    static std::int64_t playerFrameNow(const Slot& slot);
    /// Seconds of the range the voice has got through by its player clock, at whatever rates it played.
    static std::optional<double> rangeSecondsPlayed(const Slot& slot);
    /// Moves the player's new underruns into the engine's count and the voice's; true when there were any.
    bool takeUnderruns(Slot& slot);
    /// Seconds the slot's player has played by its own sample clock; nothing before it has rendered.
    static std::optional<double> playerClockSeconds(const Slot& slot);
    /// What the cache queue readies for a fire of a file not in the cache: a short file decoded whole,
    /// else a long one (or one that would not decode) opened for streaming, else why it cannot play.
    struct ReadiedFire {
        double rate = 0; // the output's rate it was readied for
        /// The look-up the read made first; without one (given up) the disk did not answer.
        std::optional<AudioFileResolver::FireLookup> lookup;
        std::optional<CachedAudio> decoded;
        std::optional<OpenedStream> stream;
        StreamFailure failure;
        std::string log; // printed on the main thread
    };
    /// Looks up the stored path and readies the file found on its share's threads for the house or monitor
    /// engine; `done` runs on the main thread unless the engine is gone.
    void readyFire(const std::string& stored, const SoundButton& button, bool useMonitor,
                   std::function<void(ReadiedFire)> done);
    /// Says why a looked-up file cannot play (onFailed with the resolver's reason); false when it can.
    bool failForLookup(const AudioFileResolver::FireLookup& found, const FailedAction& onFailed);
    /// The single-play rule before a voice starts, and the output it plays on started; true for the monitor.
    bool takeOutput(const SoundButton& button, bool multiPlay);
    /// What a fire's read of the stored path taught of its file.
    void learnFromRead(const std::string& stored, const ReadiedFire& ready);
    std::vector<BusSend> houseSends(const CueEffects& effects) const;
    /// The fire's store: replaces any entry under the path, never evicts.
    void storeInCache(const std::string& path, const CachedAudio& audio);
    SlotPtr findSlot(const Uuid& slotId) const;
    const SlotPtr* firstBusyFor(const Uuid& buttonId) const;
    void prepareSlot(Slot& slot);

    /// A voice of a graph whose rate went from `before` to `rate`: silenced, and its audio made again
    /// for the new rate (decoded audio converted on a worker, a streamed file read on at it).
    void carryAcrossRate(const SlotPtr& slot, double before, double rate);
    /// The carried voice goes on from its place in `made` (its decoded range at the new rate; null for a
    /// streamed file), unless it was stopped or carried again meanwhile (`voice` no longer its own).
    void resumeCarried(const std::weak_ptr<Slot>& slot, std::uint64_t voice,
                       std::shared_ptr<const audio::PcmBuffer> made);

    // Device and routing internals (AudioEngineDevices.cpp, AudioEngineRouting.cpp).
    void ingestDevices(const std::vector<AudioDeviceInfo>& devices, bool allowRetry);
    bool applyDevice(std::optional<std::uint32_t> device, audio::AudioGraphEngine& engine);
    void reconfigureHouseChannels(int wanted);
    bool applyHardwareChannelMap(audio::AudioGraphEngine& engine, const std::vector<int>& physical, int deviceOuts);
    bool clearHardwareChannelMap(audio::AudioGraphEngine& engine, int deviceOuts);
    void deviceListChanged();
    /// The server's comings and goings, from a device-list notification; true when it went or came
    /// (the engine then handles the notification itself).
    bool followSoundServer();
    void listenToDevices();
    /// After a list is in while the server is back: House and Monitor onto the devices of the names they
    /// played on before the loss; says the server is back once its first list is in.
    void returnToServerDevices();
    /// Output channels of the house device for a hardware map (2 when no house device is set).
    int houseDeviceOuts() const;
    /// Puts the house map back once no test tone holds it (runs on every voice publication).
    void testToneVoicesChanged();
    struct TestToneVoice {
        std::weak_ptr<Slot> slot;
        Uuid id;
        AudioBusId bus = AudioBusId::broadcast;
    };
    std::vector<TestToneVoice> testTones_; // tones sounding with the house map on their bus
    bool testToneWatch_ = false;
    std::shared_ptr<void> deviceNoteLink_; // the device-list listener's link to this engine; cut when it goes

    // ---- state ----
    // Bus levels, and the device channels each bus plays to.
    float broadcastBusGain_ = 1;
    float monitorBusGain_ = 1;
    std::map<AudioBusId, std::vector<int>> busPhysicalMaps_{{AudioBusId::broadcast, {0, 1}},
                                                            {AudioBusId::monitor, {0, 1}}};
    std::map<AudioBusId, float> busGainTable_;
    int houseChannelCount_ = 2;
    // What the views are published: the voices sounding and the master meters (levels, peak holds,
    // spectrum, the analyser switch, their mailbox); publication is held while a batch of changes lands.
    std::vector<VoiceInfo> voices_;
    std::vector<VoiceInfo> formerVoices_; // the list before, written over by the next publication
    // A fire publishes once, as it ends, however many voices it stopped or stole to start its own.
    int publishHolds_ = 0;
    bool publishHeld_ = false;
    class PublishOnce {
    public:
        explicit PublishOnce(AudioEngine& engine) : engine_(engine) { ++engine_.publishHolds_; }
        ~PublishOnce() {
            if (--engine_.publishHolds_ == 0 && std::exchange(engine_.publishHeld_, false)) engine_.publishVoices();
        }
        PublishOnce(const PublishOnce&) = delete;
        PublishOnce& operator=(const PublishOnce&) = delete;

    private:
        AudioEngine& engine_;
    };
    std::unique_ptr<MasterMeters> meters_;
    bool suppressUIPublish_ = false;
    // The transport values the render uses, as the last applyTransport handed them over (the pause as the
    // engine's stops have left it since).
    EngineTransport transport_;
    // The devices: the lists, the ones the buses play on, what routing and the last fire reported, and
    // the device-list refresh (listener, queue, the generation that drops a stale list, the retries when a
    // list comes back empty).
    std::vector<OutputDevice> outputDevices_;
    std::vector<AudioDeviceInfo> detailedOutputDevices_;
    std::vector<AudioDeviceInfo> detailedInputDevices_;
    std::optional<std::uint32_t> broadcastDeviceID_;
    std::optional<std::uint32_t> monitorDeviceID_;
    std::optional<std::string> lastRoutingError_;
    std::optional<std::string> lastFireNote_;
    bool devicesBusy_ = false;
    std::function<void()> deviceChangeHandler_;
    // The sound server: up, or lost until the list of the one that answered again is in (returning);
    // the device names House and Monitor played on when it went, looked for until `returnUntil_`.
    bool soundServerUp_ = true;
    bool soundServerReturning_ = false;
    std::optional<std::string> returnUids_[2]; // House, Monitor
    double returnUntil_ = 0;
    std::unique_ptr<SerialQueue> deviceNoteQueue_;
    engine::WorkItemPtr deviceRefreshItem_;
    std::int64_t deviceEnumGeneration_ = 0;
    double lastDeviceEnumAt_ = 0;
    std::vector<AudioDeviceInfo> lastDeviceEnum_;
    int emptyDeviceStreak_ = 0;
    // The two graphs (house and monitor), their bus mixers and voice pools, and the formats they run at.
    std::unique_ptr<audio::AudioGraphEngine> broadcast_;
    std::unique_ptr<audio::AudioGraphEngine> monitor_;
    std::shared_ptr<audio::MixerNode> bBus_;
    std::shared_ptr<audio::MixerNode> mBus_;
    Pool bSlots_;
    Pool mSlots_;
    std::optional<audio::AudioFormat> stereoFormat_;
    std::optional<audio::AudioFormat> houseFormat_;
    double followedRate_[2] = {0, 0}; // house, monitor: the rate the engine last made its audio for
    // The meter timer, which also does the housekeeping every sixth tick.
    engine::WorkItemPtr meterTimer_;
    int housekeepTick_ = 0;
    // Decoded and streamed audio: the cache of decoded files (and its queue), how a stream opens its file,
    // and the counts of streams and devices that fell behind.
    std::unique_ptr<DecodedAudioCache> bufferCache_;
    StreamFileOpener openStreamFile_;
    bool stretcherWarmed_ = false; // a prefetch has queued TimePitch::warmUp
    void warmStretcher();
    std::uint64_t streamUnderruns_[2] = {0, 0}; // house, monitor
    std::unique_ptr<FireLookupMemo> fileMemo_;
    std::unordered_set<std::string> lookingUp_; // stored paths a look-up job holds
    std::chrono::milliseconds fireReadBound_ = kFireReadBound;
    std::uint64_t fireEpoch_ = 0; // raised by dropPendingFires
    std::uint64_t deviceUnderruns_[2] = {0, 0};
    std::uint64_t deviceUnderrunsSeen_[2] = {0, 0};
    audiohw::Status lastStartFailure_[2] = {audiohw::kOk, audiohw::kOk}; // house, monitor

    std::shared_ptr<audiohw::AudioHardware> hardware_;
    std::shared_ptr<engine::EngineClock> clock_;
};

} // namespace qv
