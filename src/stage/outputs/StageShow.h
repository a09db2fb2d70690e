#pragma once
// The show as the stage-output windows see it: its options read only, the one write they make (a pushed
// or closed stage display or scoreboard), the status line, the stage redraw hint, the game clock pop-out
// and each window's content. The program builds it over its store and binds the store later (the store
// needs the stage windows as its video service while it is being built); rebound() tells the windows
// that the show they were built over is gone.
//
// Threads: main thread.
#include <QObject>

#include <cstddef>
#include <string>

class QWidget;

namespace qv {

class GameClockPopOut;
struct ShowOptions;

/// The stage-output windows, by what they show.
enum class StageSurface { dsm, scoreboard, gameClock, dsmEditor, scoreboardDesk, videoDesk };
inline constexpr std::size_t kStageSurfaceCount = 6;

class StageShow : public QObject {
    Q_OBJECT
public:
    /// The show's options; null while there is no show (every open then does nothing).
    virtual const ShowOptions* showOptions() const = 0;
    /// Records the stage display (`StageSurface::dsm`) or the scoreboard as pushed or closed in the show
    /// options and persists them without marking the show changed; nothing without a show.
    virtual void recordPushed(StageSurface output, bool pushed) = 0;
    /// Puts `text` on the status line; nothing without a show.
    virtual void setStatus(const std::string& text) = 0;
    /// Asks every view drawing the stage outputs from the show to redraw; nothing without a show.
    virtual void requestSurfacesRefresh() = 0;
    /// The show's game clock pop-out; null without a show.
    virtual GameClockPopOut* gameClock() const = 0;
    /// Builds `surface`'s window content under `parent`; null: none (the window shows a plain label).
    virtual QWidget* content(StageSurface surface, QWidget* parent) = 0;

signals:
    /// Another show (or none) is bound: windows built over the old one must go.
    void rebound();
};

} // namespace qv
