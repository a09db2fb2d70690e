#pragma once
// The game and shot clock cells of the stage hero: a caps label with the clock's state word above the
// time, which starts or pauses the clock on a click; the game clock's time also carries its menu.
#include <QWidget>

class QLabel;
class QMenu;

namespace qv {

class Clocks;
class Playback;
class QVButton;
class ShellState;
class ShowDocument;

/// The game clock's time colour while not flashing.
QColor gameClockColor();

class GameClockCell : public QWidget {
    Q_OBJECT
public:
    /// The document, playback and shell state serve the clock's menu and its pop-out.
    GameClockCell(Clocks& clocks, const ShowDocument& document, const Playback& playback, ShellState& shell,
                  QWidget* parent = nullptr);
    QLabel* stateWord() const { return state_; }
    QVButton* time() const { return time_; }
    /// Reads the clock; repaints what changed.
    void refresh();

private:
    Clocks& clocks_;
    const ShowDocument& document_;
    const Playback& playback_;
    ShellState& shell_;
    QLabel* state_ = nullptr;
    QVButton* time_ = nullptr;
};

class ShotClockCell : public QWidget {
    Q_OBJECT
public:
    explicit ShotClockCell(Clocks& clocks, QWidget* parent = nullptr);
    QVButton* time() const { return time_; }
    void refresh();

private:
    Clocks& clocks_;
    QVButton* time_ = nullptr;
};

/// The game clock's menu: start/pause, reset, the nudges, the pop-out and hiding the cell.
QMenu* gameClockContextMenu(Clocks& clocks, const ShowDocument& document, const Playback& playback, ShellState& shell,
                            QWidget* parent = nullptr);

} // namespace qv
