#pragma once
// The one owner of the stage-output windows: the stage display ("Quorvales · DSM"), the scoreboard, the
// game clock pop-out, and the operator's windows that drive them (the stage display editor, the
// scoreboard desk, the video desk). Pushing a surface opens its window over the main show window;
// closing hides it. It also redraws the open outputs on request (refreshSurfaces()) and flashes a label
// on a chosen screen (identifyDisplay()).
//
// The windows are made on first open and kept: their own close button only hides them, and the next open
// presents the same window with the same content. closeDsm(), closeScoreboard() and
// closeGameClockWindow() drop theirs; the editor and the desks live on. A surface counts as open while
// its window exists and is visible. Pushing or closing the stage display and the scoreboard records it in
// the show options (dsmEnabled, scoreboardEnabled) and persists them without marking the show changed.
// Nothing reopens a window from those flags at start-up.
//
// The show comes at construction (StageShow): its options, its status line, each window's content
// (without one a window shows a plain label naming it). Outcomes go to the status line; nothing reports an
// error to its caller. When another show is bound, the windows built over the old one go.
//
// It is also the store's video service: the machine's named video surfaces (VideoSurfaceList, read from
// the standard settings store on first use, so the application makes the controller before it installs
// its settings), the video desk's window, and video cues, which go to the video engine given with
// setVideoEngine() (without one nothing plays).
//
// Threads: main thread.
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <memory>

#include "shell/top/StageOutputs.h"
#include "stage/outputs/StageShow.h"
#include "store/core/PlaybackServices.h"

class QWidget;

namespace qv {

class DsmHostState;
class ScreenList;
class VideoEngine;
class VideoSurfaceList;
struct ShowOptions;

class SurfacePushController final : public QObject, public StageOutputs, public PlaybackVideo {
    Q_OBJECT
public:
    using Surface = StageSurface;
    static constexpr std::size_t kSurfaceCount = kStageSurfaceCount;

    /// The catalogue row of a window: title, content size and floor (empty: none).
    struct WindowLook {
        QString title;
        QSize size;
        QSize minimum;
    };
    static WindowLook windowLook(Surface surface);

    /// Runs `run` on the main thread `ms` milliseconds from now, while `context` lives.
    using Scheduler = std::function<void(int ms, QObject* context, std::function<void()> run)>;
    /// How long the identify label stays up.
    static constexpr int kIdentifyMs = 1400;

    /// The windows show `show`; when it is rebound they drop the windows built over the old one and
    /// redraw.
    SurfacePushController(std::shared_ptr<StageShow> show, DsmHostState& host, std::shared_ptr<ScreenList> screens,
                          QObject* parent = nullptr);
    /// The process's host state and the desktop's screens.
    explicit SurfacePushController(std::shared_ptr<StageShow> show);
    ~SurfacePushController() override;

    /// The show's options, read only; null without a show.
    const ShowOptions* showOptions() const;
    /// Puts `text` on the show's status line; nothing without a show.
    void setStatus(const std::string& text);
    /// The stage display's live state the windows show.
    DsmHostState& host() const { return host_; }
    /// Replaces the delayed runs (identify's removal); tests step them by hand.
    void setScheduler(Scheduler scheduler);

    /// The window while the controller holds it (visible or not), else null.
    QWidget* window(Surface surface) const;
    /// Its window exists and is visible.
    bool isOpen(Surface surface) const;

    bool dsmVisible() const override { return isOpen(Surface::dsm); }
    bool scoreboardVisible() const override { return isOpen(Surface::scoreboard); }
    bool gameClockVisible() const override { return isOpen(Surface::gameClock); }
    bool videoDeskVisible() const override { return isOpen(Surface::videoDesk); }
    bool dsmWindowVisible() const override { return dsmVisible(); }

    void openDsm() override;
    void closeDsm() override;
    void openScoreboard() override;
    void closeScoreboard() override;
    /// Refused (with a status) while the show's game clock is disabled.
    void openGameClockWindow() override;
    void closeGameClockWindow() override;
    void openDsmEditor() override;
    void openScoreboardDesk() override;
    void openVideoDesk() override;
    /// Hides the video desk; the window is kept.
    void closeVideoDesk() override;

    // ---- Video: the surfaces and the engine that plays
    /// The named video surfaces, made over the standard settings store on first use.
    VideoSurfaceList& surfaceList() const;
    const std::shared_ptr<ScreenList>& screens() const { return screens_; }
    /// The engine video cues go to, held weakly; none: play() starts nothing.
    void setVideoEngine(VideoEngine* engine);
    VideoEngine* videoEngine() const;

    bool play(const VideoCueRequest& request) override;
    void stopAll() override;
    void setSoundtrackMuted(bool muted) override;
    std::vector<VideoSurface> surfaces() const override;
    void ensureNamedSurface(const std::string& name, bool preferSecondary) override;
    void setSurfaceName(const Uuid& id, const std::string& name) override;
    void refreshScreenIndices() override;
    void observeSurfaces(QObject* context, std::function<void()> changed) override;

    /// Settles what the operator's windows still hold unsaved (a display rename being typed).
    void settlePendingEdits() override;
    int screenCount() const override;
    void observeWindows(QObject* context, std::function<void()> changed) override;

    /// Asks every view of the stage outputs to redraw: the show's stage refresh hint, then the stage
    /// display, scoreboard and game clock windows.
    void refreshSurfaces() override;
    /// Flashes "MAIN DISPLAY" (index 0) or "DISPLAY n" over the whole of screen `index` (clamped to the
    /// screens there are) for 1.4 s. With no screen, nothing.
    void identifyDisplay(int screenIndex) override;
    /// The identify labels up now, oldest first (tests).
    std::vector<QWidget*> identifyPanels() const;

signals:
    /// A window opened, was hidden or was dropped: labels that read push or close redraw.
    void windowsChanged();
    /// Another video engine was given (or it went).
    void videoEngineChanged();
    /// Edits still pending in the operator's windows are to be committed now (quit).
    void pendingEditsDue();

private:
    QPointer<QWidget>& slot(Surface surface) { return windows_[std::size_t(surface)]; }
    const QPointer<QWidget>& slot(Surface surface) const { return windows_[std::size_t(surface)]; }

    bool hasShow() const { return show_->showOptions() != nullptr; }
    /// Makes `surface`'s window with its content, centred over the main show window, not yet shown.
    QWidget* build(Surface surface);
    /// Presents the stage display or the scoreboard, made when there is none; true when made.
    bool presentOutput(Surface surface, bool onTop);
    /// Presents an operator window (editor or desk) at its catalogue size, made when there is none; true
    /// when made.
    bool presentOperatorWindow(Surface surface, bool key);
    /// The show's change notification: the stage refresh hint, and our own.
    void announce();
    void dropWindow(Surface surface);
    void dropAll();

    std::shared_ptr<StageShow> show_;
    DsmHostState& host_;
    std::shared_ptr<ScreenList> screens_;
    Scheduler schedule_;
    std::array<QPointer<QWidget>, kSurfaceCount> windows_;
    std::vector<QPointer<QWidget>> identifyPanels_;
    mutable std::unique_ptr<VideoSurfaceList> surfaceList_;
    QPointer<VideoEngine> engine_;
};

} // namespace qv
