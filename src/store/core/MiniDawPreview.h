#pragma once
// The Audio Editor's preview playback as the editor's views see it: its transport, its live mix and its
// media warm-up. The store makes one per open editor (AppStore::makeMiniDawPreview); the views never
// reach the engine behind it.
#include "model/audio_editor/MiniDawProcessing.h"
#include "model/audio_editor/MiniDawSession.h"

#include <QObject>

#include <optional>
#include <string>
#include <vector>

namespace qv {

class MiniDawPreview : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // ---- Transport (isPlayingChanged, playheadChanged)
    virtual bool isPlaying() const = 0;
    /// The parked or last published playhead, seconds on the session timeline.
    virtual double playhead() const = 0;
    virtual void setPlayhead(double seconds) = 0;
    /// The live playhead while playing (read by the playhead line's own timer).
    virtual double displayPlayhead() const = 0;
    /// The last transport problem, empty when none (transportNoteChanged).
    virtual std::string transportNote() const = 0;
    virtual bool loopEnabled() const = 0;
    /// Off: the running pass plays to its end and is not repeated.
    virtual void setLoopEnabled(bool on) = 0;
    virtual double loopStart() const = 0;
    /// Plays `session` from `from` to `until` (the session's end when absent), repeating when `loop`.
    virtual void play(const MiniDawSession& session, double from, std::optional<double> until = std::nullopt,
                      std::optional<bool> loop = std::nullopt) = 0;
    virtual void stop() = 0;
    virtual void seekPlaying(const MiniDawSession& session, double time) = 0;
    /// Re-plans the running preview after a change of the mix (levels, mutes, solos, clips).
    virtual void reapplyMix(const MiniDawSession& session) = 0;

    // ---- Live mix of the running preview
    virtual void setTrackEQ(int index, const MiniDawEQ& eq) = 0;
    virtual void setTrackDynamics(int index, const MiniDawDynamics& dynamics) = 0;
    virtual void setTrackPan(int index, double pan) = 0;
    virtual void setTrackImaging(int index, const MiniDawImaging& imaging) = 0;
    virtual void scaleTrackPlayers(int index, float factor) = 0;
    virtual void applyLiveEQ(const MiniDawSession& session) = 0;
    virtual void applyLiveDynamics(const MiniDawSession& session) = 0;
    virtual void applyLiveImaging(const MiniDawSession& session) = 0;

    // ---- Dynamics meters, one per track (metersChanged)
    struct Meter {
        float inputDB = -80; // smoothed input peak, dBFS
        float gateOpen = 0;  // 0 (shut at its floor) ... 1 (open)
        float compGRDB = 0;  // compressor gain reduction, dB, positive
        bool gateEnabled = false;
        bool compEnabled = false;
    };
    virtual std::vector<Meter> dynamicsMeters() const = 0;

    // ---- Resources
    /// Opens the files ahead of the first play, off the render path.
    virtual void warmMedia(const std::vector<std::string>& paths) = 0;
    /// Files still being opened off the main thread (for a warm-up or a run that waits for them).
    virtual int warmingFiles() const { return 0; }
    /// Stops and lets go of the device, the chains and the open files (the editor closed).
    virtual void releaseResources() = 0;

signals:
    void isPlayingChanged();
    void playheadChanged();
    void transportNoteChanged();
    void metersChanged();
};

} // namespace qv
