#pragma once
// The live state of the stage display (the downstage monitor): what the operator shows the performers
// right now (stage message and its flashing, cue light, blackout) and the video playing on it. It belongs
// to no show: it starts empty with the process, survives show loads and is never saved. One per process
// (shared()); the controller and the views are given it, so tests make their own.
//
// Each published field has its change signal, emitted after the value changed, and changed() follows
// any of them. Threads: main thread.
#include <QImage>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "model/stage/DsmStageExtras.h"
#include "model/stage/DsmVideo.h"
#include "platform/core/Uuid.h"

namespace qv {

/// The player of the stage display's video, its observers and the view showing it, as the video step
/// builds them; the host only holds it and lets it go.
class DsmHostVideo {
public:
    virtual ~DsmHostVideo() = default;
    /// Removes the mark-out and end observers from the player, pauses it, and gives the player view
    /// back without a player at full opacity.
    virtual void release() = 0;
    /// The picture to draw now; null draws black (before the first picture, after the end action
    /// "black").
    virtual QImage picture() const { return {}; }
    /// The opacity the picture is drawn at now, its fade-in included.
    virtual double opacity() const { return 1; }
    /// The stage drew the video: its fade-in starts, once per video.
    virtual void presented() {}
    virtual void setMuted(bool /*muted*/) {}
    /// The pad whose video this is.
    virtual std::optional<Uuid> owner() const { return std::nullopt; }
};

class DsmHostState final : public QObject {
    Q_OBJECT
public:
    static DsmHostState& shared();
    explicit DsmHostState(QObject* parent = nullptr);
    ~DsmHostState() override;

    // Published.
    bool videoActive() const { return videoActive_; }
    const QString& videoTitle() const { return videoTitle_; }
    bool blackout() const { return blackout_; }
    const QString& stageMessage() const { return stageMessage_; }
    bool messageFlash() const { return messageFlash_; }
    bool messageFlashRed() const { return messageFlashRed_; }
    DsmCueLight cueLight() const { return cueLight_; }
    /// How the video fills the stage (aspect kept by default).
    DsmVideoFit gravity() const { return gravity_; }

    void setVideoActive(bool on);
    void setVideoTitle(const QString& title);
    void setBlackout(bool on);
    void setStageMessage(const QString& message);
    void setMessageFlash(bool on);
    void setMessageFlashRed(bool on);
    void setCueLight(DsmCueLight light);
    void setGravity(DsmVideoFit fit);

    // The current video's playing state, read by the video path and the player view only.
    double presentedOpacity = 1.0;
    double fadeInSec = 0;
    bool didFade = false;
    bool loop = false;
    double markIn = 0;
    DsmVideoEndAction endAction = DsmVideoEndAction::confidence;

    /// The video slot: empty until the video path fills it.
    DsmHostVideo* video() const { return video_.get(); }
    /// Takes `video` as the stage's one video; one already there is released first.
    void setVideo(std::unique_ptr<DsmHostVideo> video);

    /// Lets the video go with its observers and shows the stage canvas again (publishing videoActive
    /// false and an empty title even when there was none); the message, flashes, cue light and
    /// blackout stay. The fit, opacity, fade, mark-in and end action keep their values.
    void clearVideo();

signals:
    void videoActiveChanged();
    void videoTitleChanged();
    void blackoutChanged();
    void stageMessageChanged();
    void messageFlashChanged();
    void messageFlashRedChanged();
    void cueLightChanged();
    void gravityChanged();
    /// After any published field changed.
    void changed();
    /// The video's picture or its opacity changed (a new frame, a fade step): the stage redraws.
    void videoPictureChanged();

private:
    template <class T> void assign(T& field, T value, void (DsmHostState::*signal)());

    bool videoActive_ = false;
    QString videoTitle_;
    bool blackout_ = false;
    QString stageMessage_;
    bool messageFlash_ = false;
    bool messageFlashRed_ = false;
    DsmCueLight cueLight_ = DsmCueLight::automatic;
    DsmVideoFit gravity_ = DsmVideoFit::aspect;
    std::unique_ptr<DsmHostVideo> video_;
};

} // namespace qv
