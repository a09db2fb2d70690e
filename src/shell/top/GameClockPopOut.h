#pragma once
// The game clock's floating pop-out: a small window of its own that shows the game clock's time in big
// figures and follows the store's clock, so the operator can put it on another screen. One per store
// (owned by its clocks group), made on first use; the hero's clock menu and the Stage menu open and close
// it.
#include <QObject>
#include <QPointer>

class QWidget;

namespace qv {

class Clocks;
class Playback;
class ShellState;
class ShowDocument;

class GameClockPopOut final : public QObject {
    Q_OBJECT
public:
    static GameClockPopOut& of(Clocks& clocks, const ShowDocument& document, const Playback& playback,
                               ShellState& shell);
    ~GameClockPopOut() override;

    /// The window exists and is shown.
    bool visible() const;
    /// Shows the window (or brings it to the front); only while the show's game clock is enabled.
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
    const Playback& playback_;
    ShellState& shell_;
    QPointer<QWidget> window_;
};

} // namespace qv
