#pragma once
// The game and shot clock cells of the stage hero: a caps label with the clock's state word above the
// time, which starts or pauses the clock on a click; the game clock's time also carries its menu.
#include <QWidget>

class QLabel;
class QMenu;

namespace qv {

class AppStore;
class QVButton;

/// The game clock's time colour while not flashing.
QColor gameClockColor();

class GameClockCell : public QWidget {
    Q_OBJECT
public:
    explicit GameClockCell(AppStore& store, QWidget* parent = nullptr);
    QLabel* stateWord() const { return state_; }
    QVButton* time() const { return time_; }
    /// Reads the clock; repaints what changed.
    void refresh();

private:
    AppStore& store_;
    QLabel* state_ = nullptr;
    QVButton* time_ = nullptr;
};

class ShotClockCell : public QWidget {
    Q_OBJECT
public:
    explicit ShotClockCell(AppStore& store, QWidget* parent = nullptr);
    QVButton* time() const { return time_; }
    void refresh();

private:
    AppStore& store_;
    QVButton* time_ = nullptr;
};

/// The game clock's menu: start/pause, reset, the nudges, the pop-out and hiding the cell.
QMenu* gameClockContextMenu(AppStore& store, QWidget* parent = nullptr);

/// A click on the game clock's time: pauses it while it runs, else starts it.
void toggleGameClock(AppStore& store);

} // namespace qv
