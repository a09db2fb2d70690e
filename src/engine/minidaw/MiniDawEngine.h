#pragma once
// The Audio Editor's preview player: a graph of its own (separate from the show's AudioEngine, so a
// preview never touches live playback) with four fixed track chains
//     players → bus → dynamics unit (when one could be made) → 15-band EQ → pan stage → master,
// a pool of open audio files, and the transport: a run plans one file segment per audible clip and starts
// them all at frame positions against one base frame of the render clock; fades are volume ramps at
// planned render frames; the end watch, loop restart and dynamics meters run on two 1/30 s timers.
//
// Threads: main thread only. The render thread sees only the graph's nodes; live setters reach it through
// the nodes' atomics and mailboxes (EQ bands, the pan stage, the dynamics unit, player volume). The warm-up
// opens its files on the detached pool, one at a time, so a disk that stops answering holds a worker,
// never the window. A start never opens a file either: the clips whose files are pooled start at once, and
// each file that is not is opened by the warm-up and its clips join the run (planned anew from where it is)
// when it lands; with nothing pooled under the playhead the run waits, silent, for them.
// Positions are read from the render clock (the device's frame counter), never from a wall clock, so the
// dummy backend's manual clock drives a run exactly.
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/meters/MiniDawDynamicsAudioUnit.h"
#include "engine/meters/MiniDawDynamicsMeterBus.h"
#include "engine/minidaw/MiniDawPanStage.h"
#include "model/audio_editor/MiniDawSession.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/AudioGraphEngine.h"
#include "platform/audio/EffectNode.h"
#include "platform/audio/MixerNode.h"
#include "platform/audio/ParametricEQ.h"
#include "platform/audio/PlayerNode.h"

namespace qv::minidaw {

class MiniDawEngine : public QObject {
    Q_OBJECT
public:
    using DynamicsFactory = std::function<std::optional<MiniDawDynamicsAudioUnit::Node>()>;

    struct Options {
        /// The device layer (pulse in the program, dummy in tests); without one nothing can start.
        std::shared_ptr<audiohw::AudioHardware> hardware;
        /// Makes a track's dynamics unit; MiniDawDynamicsAudioUnit::makeNode when empty.
        DynamicsFactory makeDynamics;
        /// The graph's notifier thread (tests on the manual clock drain notifications themselves).
        bool notifierThread = true;
    };

    /// One segment of a run, as planned and then scheduled (frames of the file; `startAt` on the render
    /// clock and the ramp step counts are set when it is scheduled).
    struct Segment {
        int trackIndex = 0;
        std::string path;
        double delaySec = 0;
        std::int64_t startFrame = 0;
        std::int64_t frameCount = 0;
        float volume = 1;
        double fadeInSec = 0;
        float fadeInStartLevel = 1;
        double fadeOutSec = 0;
        double segmentDurationSec = 0;
        double fileRate = 0;
        std::int64_t startAt = 0;
        int fadeInSteps = 0;
        int fadeOutSteps = 0;
    };

    static constexpr int kTracks = 4;
    static constexpr int kEqBands = 15;

    explicit MiniDawEngine(Options options, QObject* parent = nullptr);
    ~MiniDawEngine() override;

    // ---- state ----
    bool isPlaying() const { return isPlaying_; }
    /// Idle: the transport position. Sounding: the start of the run (the live position is displayPlayhead).
    double playhead() const { return playhead_; }
    /// Ignored while a run sounds.
    void setPlayhead(double seconds);
    /// The failure note of the last start; "" after every start.
    const std::string& transportNote() const { return transportNote_; }
    MiniDawDynamicsMeterBus& meterBus() { return meterBus_; }
    /// The output device for the next start (the house device); none = the default output.
    std::optional<audiohw::DeviceId> outputDeviceID() const { return outputDeviceID_; }
    void setOutputDeviceID(std::optional<audiohw::DeviceId> device) { outputDeviceID_ = device; }
    bool loopEnabled() const { return loopEnabled_; }
    /// Off: the running pass plays to its end and is not repeated.
    void setLoopEnabled(bool on) { loopEnabled_ = on; }
    double loopStart() const { return loopStart_; }
    double runOriginTimeline() const { return runOriginTimeline_; }
    double runEndTimeline() const { return runEndTimeline_; }
    std::uint64_t playGeneration() const { return playGen_; }
    const std::optional<MiniDawSession>& liveSession() const { return liveEQSession_; }

    // ---- transport ----
    /// Starts a run of `session` from `from` to `until` (none: the content's end, the Out mark or
    /// from + 0.25 s, whichever is latest). `loop` true loops from max(from, 0), false ends looping, none
    /// keeps the loop state. Replaces any run. Files not pooled yet are opened off the main thread; their
    /// clips join the run when they land.
    void play(const MiniDawSession& session, double from, std::optional<double> until = std::nullopt,
              std::optional<bool> loop = std::nullopt);
    /// Ends the run; the playhead stays where the run had got to.
    void stop();
    /// Moves the transport (0…86400 s); a sounding run goes on from there to the same end.
    void seekPlaying(const MiniDawSession& session, double time);
    /// While a run sounds, plans it anew from the current position with the given session.
    void reapplyMix(const MiniDawSession& session);
    /// The timeline position now (render clock).
    double displayPlayhead() const;
    /// The timeline position at a render-clock frame: the run's start before it, its end after it.
    double displayPlayheadAtFrame(std::int64_t frame) const;
    /// The render-clock frame the current run's segments are measured from.
    std::int64_t runBaseFrame() const { return baseFrame_; }
    /// The render clock now: the first frame of the block rendered last (0 before any).
    std::int64_t renderClockFrame() const;
    const std::vector<Segment>& runSegments() const { return segments_; }

    // The timers' actions (main thread); tests on the manual clock call them directly.
    /// End watch: at the run's end, restarts a loop or finishes.
    void checkEndOfRun();
    /// Applies the fade steps that are due on the render clock.
    void applyDueRampSteps();
    /// Reads the dynamics units' meters into meterBus.
    void pollDynamicsMeters();

    // ---- live mix (track 0…3; other indexes are ignored) ----
    void setTrackEQ(int index, const MiniDawEQ& eq);
    void setTrackDynamics(int index, const MiniDawDynamics& dynamics);
    void setTrackPan(int index, double pan);
    void setTrackImaging(int index, const MiniDawImaging& imaging);
    /// Multiplies the volume of the track's players (a fader or trim change: new level / old level).
    /// Negative or not finite: ignored.
    void scaleTrackPlayers(int index, float factor);
    void applyLiveEQ(const MiniDawSession& session);
    void applyLiveDynamics(const MiniDawSession& session);
    void applyLiveImaging(const MiniDawSession& session);

    // ---- file pool ----
    /// Opens the existing files among `paths` ahead of a run, each on a thread of its file's share as
    /// background work; the main thread never touches them. Files already pooled or on their way are
    /// skipped.
    void warmMedia(const std::vector<std::string>& paths);
    /// Files the warm-up has still to open (queued or being opened).
    int warmingFiles() const { return int(warming_.size()); }
    int pooledFiles(const std::string& path) const;
    int borrowedFiles() const { return int(borrowedFiles_.size()); }
    /// Files opened so far (pool misses), for checking that the pool is used.
    int fileOpens() const { return fileOpens_; }

    /// Stops, tears the graph's chains down and empties the pool; the engine is as new afterwards.
    void releaseResources();

    // ---- graph, for the channel strip and tests ----
    audio::AudioGraphEngine& graph() { return *graph_; }
    /// Whether the chains exist and were built for the wanted device at a valid rate.
    bool previewWireIsHot() const;
    int trackChains() const { return int(trackEQs_.size()); }
    /// The track's dynamics unit; null when none could be made (the track's slot stays empty).
    MiniDawDynamicsAudioUnit* dynamicsUnit(int index) const;
    audio::EffectNode* dynamicsNode(int index) const;
    audio::EffectNode* eqNode(int index) const;
    audio::ParametricEQ* eq(int index) const;
    MiniDawPanStage* panStage(int index) const;
    int playerCount() const { return int(players_.size()); }
    audio::PlayerNode& player(int i) const { return *players_[std::size_t(i)]; }
    int playerTrack(int i) const { return playerTrack_[std::size_t(i)]; }
    /// The wire rate the chains were built at (0 before).
    double wiredRate() const { return wiredRate_; }

signals:
    void isPlayingChanged();
    void playheadChanged();
    void transportNoteChanged();

private:
    struct FileMeta {
        std::int64_t frames = 0;
        double sampleRate = 0;
    };
    struct RampStep {
        std::int64_t frame = 0;
        int player = 0;
        float volume = 0;
    };
    /// A segment being armed: its player, attached to its track, and its file.
    struct ArmedSegment {
        std::shared_ptr<audio::PlayerNode> player;
        std::shared_ptr<audio::AudioFile> file;
        const Segment* blueprint = nullptr;
    };

    void ensureTrackChain();
    void teardownTrackChain();
    audio::AudioFormat engineWireFormat() const;
    void removeDynamicsInserts();
    void releasePlayers();
    /// Puts the graph on the wanted device and rebuilds the chains when the device or rate changed.
    void wireOutput();
    std::shared_ptr<audio::AudioFile> borrowFile(const std::string& path);
    std::vector<Segment> buildStreamBlueprints(const MiniDawSession& session, double absStart, double absEnd);
    void armBlueprints(const std::vector<Segment>& blueprints, double absStart, const MiniDawSession* session);
    // armBlueprints' steps.
    void applySessionToChain(const MiniDawSession& session);
    std::vector<ArmedSegment> attachPlayers(const std::vector<Segment>& blueprints);
    /// Starts the graph unless it runs; false (with the note said and everything stopped) when it cannot.
    bool startGraph(bool wasHot);
    /// Schedules each segment's audio; the segments that could not be scheduled are detached and dropped.
    void queueSegments(std::vector<ArmedSegment>& pending);
    /// Starts every player on one base frame; the rate it runs at.
    double startTogether(const std::vector<ArmedSegment>& pending);
    void planFades(const std::vector<ArmedSegment>& pending, double rate);
    void finishPlayback();
    void publishIdleMeters();
    void configureLiveEQ(int index, const MiniDawEQ& eq);
    void pushDynamics(int index, const MiniDawDynamics& dynamics);
    void pushImaging(int index, const MiniDawImaging& imaging);
    void setDynamicsBypassByRule(int index);
    void setPlaying(bool playing);
    void setPlayheadValue(double seconds);
    void setNote(std::string note);
    void warmed(const std::string& path, std::shared_ptr<audio::AudioFile> file);
    /// The length and rate of `path` are known and an idle file object of it is in the pool.
    bool hasIdleFile(const std::string& path) const;
    /// A clip of the run needs `path` opened: the warm-up opens it and the run is planned anew when it lands.
    void awaitOpening(const std::string& path);
    void joinOpenedClips();
    /// Opens `path` on its share for the pool (ShareWork priority).
    void openForPool(const std::string& path, int priority = 0);
    /// The graph's stream now runs at another rate (before a block renders at it): the chain is wired
    /// again for it, and a run that sounds is silenced now and goes on where it was, in players made for
    /// the new rate.
    void followGraphRate();
    /// With nothing to start: true (the run waits, silent) when files are on their way.
    bool awaitForFiles(const MiniDawSession* session);

    Options options_;
    std::unique_ptr<audio::AudioGraphEngine> graph_;

    bool isPlaying_ = false;
    double playhead_ = 0;
    std::string transportNote_;
    MiniDawDynamicsMeterBus meterBus_;
    std::shared_ptr<audio::MixerNode> master_;
    std::vector<std::shared_ptr<audio::EffectNode>> trackEQs_;
    std::vector<std::shared_ptr<audio::ParametricEQ>> trackEQUnits_;
    std::vector<std::shared_ptr<audio::MixerNode>> trackBuses_;
    std::vector<std::shared_ptr<audio::EffectNode>> trackPans_;
    std::vector<std::shared_ptr<MiniDawPanStage>> trackPanStages_;
    // One slot per track, empty where no unit could be made, so tracks never shift.
    std::vector<std::shared_ptr<audio::EffectNode>> trackDynNodes_;
    std::vector<std::shared_ptr<MiniDawDynamicsAudioUnit>> trackDynDSP_;
    std::vector<std::shared_ptr<audio::PlayerNode>> players_;
    std::vector<int> playerTrack_;
    QTimer endWatchTimer_;
    QTimer meterTimer_;
    QTimer rampTimer_;
    bool started_ = false; // a run is sounding (with isPlaying_)
    std::int64_t baseFrame_ = 0;
    double baseRate_ = 48000;
    double runOriginTimeline_ = 0;
    double runEndTimeline_ = 4.0;
    std::uint64_t playGen_ = 0;
    std::optional<MiniDawSession> liveEQSession_;
    bool loopEnabled_ = false;
    double loopStart_ = 0;
    double wiredRate_ = 0;
    std::optional<audiohw::DeviceId> wiredDevice_;
    std::optional<audiohw::DeviceId> outputDeviceID_;
    std::map<std::string, std::vector<std::shared_ptr<audio::AudioFile>>> filePool_;
    std::map<std::string, FileMeta> fileMeta_;
    std::vector<std::pair<std::string, std::shared_ptr<audio::AudioFile>>> borrowedFiles_;
    std::set<std::string> warming_; // queued or being opened
    // Bumped when the pool is emptied, so that an opening still held by the disk is dropped when it lands.
    std::uint64_t warmGeneration_ = 0;
    int fileOpens_ = 0;
    std::set<std::string> awaited_;    // files the run waits for, to plan anew when they land
    std::set<std::string> unopenable_; // files that did not open since the caller's last start
    bool joining_ = false;
    std::vector<Segment> segments_;
    std::vector<RampStep> rampSteps_; // ordered by frame
    std::size_t nextRamp_ = 0;
    // Level changes made through scaleTrackPlayers during a looping run: the session the loop restarts
    // from does not hold them, so they are carried into every restart until a caller starts a run.
    float liveScale_[kTracks] = {1, 1, 1, 1};
    bool loopRestart_ = false;
};

} // namespace qv::minidaw
