#pragma once
// The video engine over real players: each video pad plays in a window of its own on its surface's
// screen (centred there, or full screen on it), or on the stage display when its surface is the
// downstage monitor (or the caller forces it). One video per pad: firing it again replaces the old one.
// The pad's mark-in, mark-out, loop, fit, opacity, fade-in and end action are honoured; what is on screen
// is published as nowPlaying.
//
// A pad is listed exactly while its video is on screen. The stage display holds one video, owned by one
// pad: a new stage video, closing the stage display, the end that clears it, or a player error let the
// old one go and unlist its pad; stopping the owner clears the stage. A player error ends the cue and
// names the cue and the error in the status line.
//
// Threads: main thread.
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "stage/video/VideoEngine.h"

namespace qv {

class DsmHostState;
class MediaPlayer;
class ScreenList;
class SurfacePushController;
class VideoMarkOut;
class VideoWindow;

class PlayerVideoEngine final : public VideoEngine {
    Q_OBJECT
public:
    using PlayerFactory = std::function<std::unique_ptr<MediaPlayer>()>;
    /// Where the surfaces come from: the machine's list and its default.
    struct Surfaces {
        std::function<std::vector<VideoSurface>()> list;
        std::function<std::optional<Uuid>()> defaultId;
    };

    static constexpr QSize kWindowSize{960, 540};
    static constexpr QPoint kWindowOrigin{80, 80};
    /// A window placed on a surface's screen keeps this far in from its available edges.
    static constexpr int kScreenInset = 8;

    /// Without a factory the engine plays through Qt Multimedia.
    PlayerVideoEngine(SurfacePushController& outputs, std::shared_ptr<ScreenList> screens,
                      PlayerFactory makePlayer = {}, QObject* parent = nullptr);
    ~PlayerVideoEngine() override;

    void setSurfaces(Surfaces surfaces);

    bool play(const VideoCueRequest& request) override;
    void stop(const Uuid& buttonId) override;
    void stopAll() override;
    void setSoundtrackMuted(bool muted) override;
    bool soundtrackMuted() const override { return soundtrackMuted_; }
    const std::vector<VideoNowPlaying>& nowPlaying() const override { return nowPlaying_; }

    /// Plays the cue on the stage display, pushing it first when it is closed and the show lets video
    /// push it; refused with a status while it is closed otherwise. True when the video started.
    bool playVideoOnDsm(const VideoCueRequest& request);
    /// The stage video ended (mark-out or end of file, not looping): the end action.
    void handleDsmVideoEnded();
    /// The pad whose video the stage display holds.
    std::optional<Uuid> dsmOwner() const;

    /// The pad's window and player while it plays in a window (tests and the desk).
    VideoWindow* window(const Uuid& buttonId) const;
    MediaPlayer* player(const Uuid& buttonId) const;

    /// `frame` fitted into `available` less kScreenInset on every side and centred on it.
    static QRect placedOnScreen(const QRect& frame, const QRect& available);

private:
    struct Windowed {
        std::unique_ptr<MediaPlayer> player;
        QPointer<VideoWindow> window;
        std::unique_ptr<VideoMarkOut> markOut;
    };

    std::unique_ptr<MediaPlayer> makePlayer();
    /// The surface a name plays on: exact name, else the default, else the first; none with no list.
    std::optional<VideoSurface> resolveSurface(const std::optional<std::string>& name) const;
    void place(VideoWindow& window, const std::optional<VideoSurface>& surface, bool fullscreen);
    /// A windowed cue reached its end: hold the last picture, loop, or stop.
    void windowedEnded(const Uuid& id, MediaPlayer* player, bool loop, double markIn, DsmVideoEndAction action);
    void playerFailed(const Uuid& id, const std::string& title, const QString& error);
    void notePlaying(const Uuid& id, const std::string& title, const std::string& surface);
    void noteStopped(const Uuid& id);
    void setStatus(const std::string& text);

    SurfacePushController& outputs_;
    DsmHostState& host_;
    std::shared_ptr<ScreenList> screens_;
    PlayerFactory makePlayer_;
    Surfaces surfaces_;
    std::map<Uuid, Windowed> windowed_;
    std::vector<VideoNowPlaying> nowPlaying_;
    bool soundtrackMuted_ = false;
};

} // namespace qv
