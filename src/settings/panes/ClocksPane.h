#pragma once
// The Clocks pane of the settings hub: the game clock (switch, reading, run, reset and nudges, pop-out,
// duration, direction, display), the period presets of the show's sport, the shot clock, where the game
// clock shows and what happens at zero. The hub's router puts the show badge above it. The pane holds
// no state: the options are the show's, the clocks and their operations the store's, and the option,
// chrome and clock signals redraw it (a running clock redraws it on every tick).
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qv {

class Clocks;
class GameClockPopOut;
class Playback;
class SettingsColumn;
class ShellState;
class ShowDocument;
class ViewPrefs;

namespace panes {
class AdaptiveButtonGrid;
}

class ClocksPane final : public QWidget {
    Q_OBJECT
public:
    ClocksPane(ShowDocument& document, Clocks& clocks, ViewPrefs& view, Playback& playback, ShellState& shell,
               QWidget* parent = nullptr);

    /// Reads every value from the store again.
    void refresh();

private:
    void buildGameClockCard();
    void buildPresetCard();
    void buildShotClockCard();
    void buildOutputCards();
    void stepDuration(int minutes, int seconds);
    /// A committed seconds field: at least 1 second; text that is not a number is not taken.
    void commitSeconds(QLineEdit* field, bool fullLength);
    void refreshPresets();

    ShowDocument& document_;
    Clocks& clocks_;
    ViewPrefs& view_;
    GameClockPopOut& popOut_;

    SettingsColumn* column_ = nullptr;
    QCheckBox* gameEnabled_ = nullptr;
    QLabel* gameReading_ = nullptr;
    QLabel* gameRunState_ = nullptr;
    QPushButton* gameRun_ = nullptr;
    QPushButton* popOutButton_ = nullptr;
    QSpinBox* minutes_ = nullptr;
    QSpinBox* seconds_ = nullptr;
    QComboBox* direction_ = nullptr;
    QComboBox* display_ = nullptr;
    panes::AdaptiveButtonGrid* presets_ = nullptr;
    QCheckBox* shotEnabled_ = nullptr;
    QLabel* shotReading_ = nullptr;
    QPushButton* shotRun_ = nullptr;
    QLineEdit* shotFull_ = nullptr;
    QLineEdit* shotRebound_ = nullptr;
    QCheckBox* heroGame_ = nullptr;
    QCheckBox* heroShot_ = nullptr;
    QCheckBox* dsm_ = nullptr;
    QCheckBox* scoreboard_ = nullptr;
    QCheckBox* hornGame_ = nullptr;
    QCheckBox* flash_ = nullptr;
    QCheckBox* hornShot_ = nullptr;
    QCheckBox* autoStart_ = nullptr;
    QCheckBox* pauseShot_ = nullptr;
};

} // namespace qv
