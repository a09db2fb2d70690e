#pragma once
// The game clock's floating pop-out window: one per store (owned by its clocks group), made on first use;
// the hero's clock menu, the Clocks settings pane and the Stage menu (without the stage windows) open and
// close it. Its content is the stage folder's game clock view, given once by setContent(); the shell
// cannot build it itself, as the stage folder sits above it.
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace qv {

class Clocks;
class Playback;
class ShellState;
class ShowDocument;

class GameClockPopOut final : public QObject {
    Q_OBJECT
public:
    /// Builds the window's content; `close` closes the window as its own menu asks.
    using Content = std::function<QWidget*(Clocks& clocks, const ShowDocument& document, std::function<void()> close)>;
    /// The content of every pop-out opened from now on (process-wide; the program and tests set it once).
    static void setContent(Content content);

    static GameClockPopOut& of(Clocks& clocks, const ShowDocument& document, const Playback& playback,
                               ShellState& shell);
    ~GameClockPopOut() override;

    /// The window exists and is shown.
    bool visible() const;
    /// Shows the window (or brings the same one to the front); only while the show's game clock is enabled.
    /// Its own close button only hides it.
    void open();
    /// Hides and drops the window.
    void close();
    /// The window while it exists (tests).
    QWidget* window() const { return window_; }

signals:
    /// Opened or closed: menus that name the window change their title.
    void visibleChanged();

private:
    GameClockPopOut(Clocks& clocks, const ShowDocument& document, const Playback& playback, ShellState& shell);
    Clocks& clocks_;
    const ShowDocument& document_;
    ShellState& shell_;
    QPointer<QWidget> window_;
};

} // namespace qv
