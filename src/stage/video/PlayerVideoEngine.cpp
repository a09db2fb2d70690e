/*
 * Starts, tracks and ends the videos of the pads, in windows or on the stage display. play() stops
 * the pad's earlier video, checks the file, then either hands over to playVideoOnDsm() or builds a
 * player, a window and a mark-out watch that windowed_ keeps under the pad's id. The stage video
 * lives in the host state instead and reports its release through noteStopped(). Mark-outs, file
 * ends and player errors come back as callbacks that lead to windowedEnded(),
 * handleDsmVideoEnded() or playerFailed().
 */
#include "stage/video/PlayerVideoEngine.h"

#include <QScreen>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "model/ShowOptions.h"
#include "shell/frame/AppWindowPlacement.h"
#include "stage/outputs/DsmHostState.h"
#include "stage/outputs/ScreenList.h"
#include "stage/outputs/SurfacePushController.h"
#include "stage/video/DsmStageVideo.h"
#include "stage/video/MediaPlayer.h"
#include "stage/video/QtMediaPlayer.h"
#include "stage/video/VideoCueArm.h"
#include "stage/video/VideoWindow.h"

namespace qv {

namespace {

// A pipe or a device would hold the player's opening of it (and the window) forever: only a regular
// file is played.
bool fileExists(const std::string& path) {
    // With an error code passed in, a path that cannot be examined gives false instead of an
    // exception.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// NaN is tested first because clamp would hand it back unchanged; 1.4 becomes 1 and -0.2 becomes
// 0.
double unitOpacity(double opacity) { return std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0); }

std::string cueName(const std::string& title) { return title.empty() ? std::string("cue") : title; }

} // namespace

PlayerVideoEngine::PlayerVideoEngine(SurfacePushController& outputs, std::shared_ptr<ScreenList> screens,
                                     PlayerFactory makePlayer, QObject* parent)
    : VideoEngine(parent), outputs_(outputs), host_(outputs.host()), screens_(std::move(screens)),
      makePlayer_(std::move(makePlayer)) {}

PlayerVideoEngine::~PlayerVideoEngine() {
    // The mark-out watch and the window both refer to the player, so they go first; the player
    // itself goes when the map is destroyed. A window that is already gone reads as null here, and
    // deleting null does nothing.
    for (auto& [id, run] : windowed_) {
        run.markOut.reset();
        delete run.window.data();
    }
}

void PlayerVideoEngine::setSurfaces(Surfaces surfaces) { surfaces_ = std::move(surfaces); }

std::unique_ptr<MediaPlayer> PlayerVideoEngine::makePlayer() {
    if (makePlayer_) return makePlayer_();
    return std::make_unique<QtMediaPlayer>();
}

// A name that matches nothing is treated like no name at all, and a default id that is not in the
// list gives way to the first surface.
std::optional<VideoSurface> PlayerVideoEngine::resolveSurface(const std::optional<std::string>& name) const {
    const std::vector<VideoSurface> list = surfaces_.list ? surfaces_.list() : std::vector<VideoSurface>{};
    if (name)
        for (const auto& s : list)
            if (s.name == *name) return s;
    if (const auto fallback = surfaces_.defaultId ? surfaces_.defaultId() : std::nullopt)
        for (const auto& s : list)
            if (s.id == *fallback) return s;
    if (!list.empty()) return list.front();
    return std::nullopt;
}

QRect PlayerVideoEngine::placedOnScreen(const QRect& frame, const QRect& available) {
    // With 800 x 600 available the area is 784 x 584, so a 960 x 540 window becomes 784 x 540,
    // centred. A window that already fits keeps its size.
    const QRect area = available.adjusted(kScreenInset, kScreenInset, -kScreenInset, -kScreenInset);
    QRect placed(QPoint(0, 0), QSize(std::min(frame.width(), area.width()), std::min(frame.height(), area.height())));
    placed.moveCenter(area.center());
    return placed;
}

void PlayerVideoEngine::place(VideoWindow& window, const std::optional<VideoSurface>& surface, bool fullscreen) {
    const auto screens = screens_->screens();
    const int count = int(screens.size());
    const auto toFullScreen = [&](int index) {
        // The window's screen decides where full screen lands; its frame alone does not move it there.
        AppWindowPlacement::moveToScreen(&window, index);
        window.setGeometry(screens[std::size_t(index)].frame);
        window.showFullScreen();
    };
    // An index outside the current list, such as 2 with two screens, counts as no preference: full
    // screen then takes the first screen, and an ordinary window stays where it was.
    if (surface && surface->preferredScreenIndex >= 0 && surface->preferredScreenIndex < count) {
        const int index = surface->preferredScreenIndex;
        AppWindowPlacement::moveToScreen(&window, index);
        window.setGeometry(placedOnScreen(window.geometry(), screens[std::size_t(index)].available));
        if (fullscreen) toFullScreen(index);
    } else if (fullscreen && count > 0) {
        toFullScreen(0);
    }
    if (fullscreen) return;
    std::vector<QRect> areas;
    for (const auto& s : screens)
        areas.push_back(s.available);
    // Last resort for an ordinary window: when its frame does not pass the check against the
    // screens' available areas, it is centred on the main application.
    if (!placement::centreOnScreens(window.frameGeometry(), areas)) AppWindowPlacement::centerOnMainApp(&window);
}

bool PlayerVideoEngine::play(const VideoCueRequest& r) {
    // The pad's earlier video goes first, even when this file turns out to be missing.
    stop(r.buttonId);
    // A caller that has already established that the path is a regular file sets knownRegular and
    // spares the file system lookup.
    if (!r.knownRegular && !fileExists(r.path)) return false;
    if (r.forceDsm || isDsmSurfaceName(r.surfaceName)) {
        if (!playVideoOnDsm(r)) return false;
        // playVideoOnDsm() does not list the pad itself. Listing it here, after success, means
        // that a refused cue leaves no entry.
        notePlaying(r.buttonId, r.title, "DSM");
        return true;
    }

    const Uuid id = r.buttonId;
    Windowed run;
    run.player = makePlayer();
    MediaPlayer* player = run.player.get();
    // Set before open(): QtMediaPlayer only records the wish until then, so a muted cue never
    // creates a sound output.
    player->setMuted(r.muteSoundtrack);
    auto* window = new VideoWindow(player, r.cue.fit.value_or(DsmVideoFit::aspect));
    run.window = window;
    window->setWindowTitle(r.title.empty() ? QStringLiteral("Quorvales Video") : QString::fromStdString(r.title));
    window->setObjectName(QString::fromStdString(id.string()));
    // The window can call back after the engine is gone; the guarded pointer then turns the close
    // into nothing.
    window->onClose = [guard = QPointer<PlayerVideoEngine>(this), id] {
        if (guard) guard->stop(id);
    };
    // The size has to be set before place(), which starts from the window's current geometry.
    window->resize(kWindowSize);
    window->move(kWindowOrigin);
    window->present(r.cue.opacity, r.cue.fadeInSec);

    const std::optional<VideoSurface> surface = resolveSurface(r.surfaceName);
    place(*window, surface, r.fullscreen);
    // In front, without the keyboard: the operator's main window keeps it.
    if (!r.fullscreen) AppWindowPlacement::present(window, false, false);
    window->raise();

    player->open(QString::fromStdString(r.path));
    const DsmVideoEndAction action = r.cue.endAction.value_or(DsmVideoEndAction::black);
    // The loop flag goes to the watch itself, so its callback passes false: once it runs, the cue
    // has ended and only the end action is left. A file that ends before the mark-out takes the
    // separate endOfFile path below, which does its own looping.
    run.markOut = VideoCueArm::arm(*player, r.cue.loop, r.markIn, r.markOut, [this, id, player, action] {
        windowedEnded(id, player, false, 0, action);
    });
    const bool loop = r.cue.loop;
    const double markIn = r.markIn;
    connect(player, &MediaPlayer::endOfFile, this,
            [this, id, player, loop, markIn, action] { windowedEnded(id, player, loop, markIn, action); });
    // Reported after the firing's own status, whenever the player finds out.
    connect(
        player, &MediaPlayer::errorOccurred, this,
        [this, id, player, title = r.title](const QString& error) {
            // A queued error can arrive after the pad was stopped or fired again. Comparing the
            // player keeps an old file's error from ending the new video.
            const auto it = windowed_.find(id);
            if (it != windowed_.end() && it->second.player.get() == player) playerFailed(id, title, error);
        },
        Qt::QueuedConnection);
    // Stored before play(), because the end and error callbacks look the pad up here and ignore
    // one without an entry.
    windowed_[id] = std::move(run);
    player->play();
    notePlaying(id, r.title, surface ? surface->name : std::string("Display"));
    return true;
}

void PlayerVideoEngine::windowedEnded(const Uuid& id, MediaPlayer* player, bool loop, double markIn,
                                      DsmVideoEndAction action) {
    const auto it = windowed_.find(id);
    // Ignores an end reported by a player that this pad no longer uses.
    if (it == windowed_.end() || it->second.player.get() != player) return;
    if (loop) {
        player->seek(VideoCueArm::startOf(markIn));
        player->play();
    } else if (action == DsmVideoEndAction::holdLast) {
        player->pause();
    } else {
        // Both black and confidence close the window; only the stage display treats them
        // differently.
        stop(id);
    }
}

void PlayerVideoEngine::playerFailed(const Uuid& id, const std::string& title, const QString& error) {
    // The status is set first, while the cue is still known by its title; an untitled one is
    // called "cue".
    setStatus("Video \u00b7 " + cueName(title) + " \u2014 " + error.toStdString());
    stop(id);
}

bool PlayerVideoEngine::playVideoOnDsm(const VideoCueRequest& r) {
    const ShowOptions* shown = outputs_.showOptions();
    // Without show options there is no stage display to play on. The file is checked again because
    // this method can also be called directly, not only through play().
    if (!shown || (!r.knownRegular && !fileExists(r.path))) return false;
    if (!outputs_.isOpen(SurfacePushController::Surface::dsm)) {
        if (!shown->dsmAutoPushOnVideo) {
            setStatus("DSM closed \u2014 enable Auto-push or Push DSM first");
            return false;
        }
        outputs_.openDsm();
    }
    // Read again: pushing the stage display records itself in the options.
    const ShowOptions& options = *outputs_.showOptions();
    // The old video goes with its watches, and its pad leaves the list.
    host_.clearVideo();

    const Uuid id = r.buttonId;
    auto player = makePlayer();
    MediaPlayer* raw = player.get();
    raw->setMuted(options.dsmMuteVideoAudio);
    // The host state owns the video and may release it after the engine is gone, so the callback
    // holds a guarded pointer. While the engine lives, each release takes the pad off the list.
    auto video = std::make_unique<DsmStageVideo>(host_, std::move(player), id,
                                                 [guard = QPointer<PlayerVideoEngine>(this)](const Uuid& owner) {
                                                     if (guard) guard->noteStopped(owner);
                                                 });
    DsmStageVideo* stage = video.get();
    host_.setVideo(std::move(video));
    // The cue's own fit and end action win; the show's options fill in what the cue leaves unset.
    host_.setGravity(r.cue.fit.value_or(options.dsmVideoFit));
    host_.presentedOpacity = unitOpacity(r.cue.opacity);
    // An infinite, NaN or negative fade length becomes 0, which DsmStageVideo::presented() shows
    // without a fade.
    host_.fadeInSec = std::isfinite(r.cue.fadeInSec) ? std::max(0.0, r.cue.fadeInSec) : 0.0;
    // Lets presented() run the fade once for this cue; left true from the last one, the new
    // opacity would never be applied.
    host_.didFade = false;
    host_.loop = r.cue.loop;
    host_.markIn = VideoCueArm::startOf(r.markIn);
    host_.endAction = r.cue.endAction.value_or(options.dsmVideoEndAction);
    host_.setVideoTitle(r.title.empty() ? QStringLiteral("Video") : QString::fromStdString(r.title));
    host_.setVideoActive(true);

    raw->open(QString::fromStdString(r.path));
    stage->setMarkOut(VideoCueArm::arm(*raw, host_.loop, host_.markIn, r.markOut, [this] { handleDsmVideoEnded(); }));
    // The stage video is the context object, so these connections end with it, and dropPlayer()
    // can cut them through its own disconnect.
    connect(raw, &MediaPlayer::endOfFile, stage, [this, raw] {
        if (host_.loop) {
            raw->seek(host_.markIn);
            raw->play();
        } else {
            handleDsmVideoEnded();
        }
    });
    connect(
        raw, &MediaPlayer::errorOccurred, stage,
        [this, id, title = r.title](const QString& error) {
            // The error arrives queued, so the stage may already hold another pad's video, which
            // must keep playing.
            if (dsmOwner() == id) playerFailed(id, title, error);
        },
        Qt::QueuedConnection);
    raw->play();

    setStatus("DSM video \u00b7 " + host_.videoTitle().toStdString());
    outputs_.refreshSurfaces();
    return true;
}

void PlayerVideoEngine::handleDsmVideoEnded() {
    // With no show options left there is no end action to follow, so the stage is simply cleared.
    if (!outputs_.showOptions()) {
        host_.clearVideo();
        return;
    }
    auto* stage = dynamic_cast<DsmStageVideo*>(host_.video());
    switch (host_.endAction) {
    case DsmVideoEndAction::black:
        // The stage stays on the video, with no picture: black (under the overlay).
        if (stage) stage->dropPlayer();
        host_.setVideoActive(true);
        break;
    case DsmVideoEndAction::holdLast:
        // Pausing keeps the player and its current frame, so the last picture remains and the pad
        // stays listed.
        if (stage && stage->player()) stage->player()->pause();
        break;
    // Clearing releases the video, which also unlists its pad.
    case DsmVideoEndAction::confidence: host_.clearVideo(); break;
    }
    outputs_.refreshSurfaces();
}

std::optional<Uuid> PlayerVideoEngine::dsmOwner() const {
    return host_.video() ? host_.video()->owner() : std::nullopt;
}

void PlayerVideoEngine::stop(const Uuid& buttonId) {
    // An empty owner never equals an id, so an idle stage or another pad's video is left alone.
    if (dsmOwner() == buttonId) {
        host_.clearVideo();
        outputs_.refreshSurfaces();
    }
    if (const auto it = windowed_.find(buttonId); it != windowed_.end()) {
        // Taken out of the map before anything is torn down, so a nested stop() for the same pad
        // finds no entry.
        Windowed run = std::move(it->second);
        windowed_.erase(it);
        run.markOut.reset();
        if (run.player) {
            run.player->disconnect(this);
            run.player->pause();
            // Later: the stop may come from inside one of the player's own signals.
            run.player.release()->deleteLater();
        }
        if (VideoWindow* window = run.window) {
            // Cleared first, so that hiding the window cannot lead back into stop().
            window->onClose = nullptr;
            window->hide();
            window->deleteLater();
        }
    }
    noteStopped(buttonId);
}

void PlayerVideoEngine::stopAll() {
    // stop() erases from windowed_, so the ids are copied before the loop rather than walked in
    // the map.
    std::vector<Uuid> ids;
    for (const auto& [id, run] : windowed_)
        ids.push_back(id);
    for (const auto& id : ids)
        stop(id);
    host_.clearVideo();
    // Whatever is still listed after the individual stops goes in one step with one signal; an
    // already empty list stays silent.
    if (!nowPlaying_.empty()) {
        nowPlaying_.clear();
        emit nowPlayingChanged();
    }
    outputs_.refreshSurfaces();
}

// Acts on videos that are already running, in windows and on the stage, and keeps the flag for
// soundtrackMuted().
void PlayerVideoEngine::setSoundtrackMuted(bool muted) {
    soundtrackMuted_ = muted;
    for (auto& [id, run] : windowed_)
        if (run.player) run.player->setMuted(muted);
    if (DsmHostVideo* video = host_.video()) video->setMuted(muted);
}

VideoWindow* PlayerVideoEngine::window(const Uuid& buttonId) const {
    const auto it = windowed_.find(buttonId);
    return it == windowed_.end() ? nullptr : it->second.window.data();
}

MediaPlayer* PlayerVideoEngine::player(const Uuid& buttonId) const {
    const auto it = windowed_.find(buttonId);
    return it == windowed_.end() ? nullptr : it->second.player.get();
}

void PlayerVideoEngine::notePlaying(const Uuid& id, const std::string& title, const std::string& surface) {
    // Removing the old entry first keeps one entry per pad and moves a pad that is fired again to
    // the end of the list.
    std::erase_if(nowPlaying_, [&](const VideoNowPlaying& e) { return e.id == id; });
    nowPlaying_.push_back({id, title, surface});
    emit nowPlayingChanged();
}

void PlayerVideoEngine::noteStopped(const Uuid& id) {
    // Signals only when an entry was really removed, so the repeated calls on the way through
    // stop() and a stage release announce the change once.
    if (std::erase_if(nowPlaying_, [&](const VideoNowPlaying& e) { return e.id == id; }) > 0) emit nowPlayingChanged();
}

void PlayerVideoEngine::setStatus(const std::string& text) {
    outputs_.setStatus(text);
}

} // namespace qv
