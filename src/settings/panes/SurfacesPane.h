#pragma once
// The Surfaces pane of the settings hub: the stage display (push, edit desk, identify, title, texts,
// display), its layout (built-in layout, clock size, what shows on stage, countdown colours, video
// overlay, idle image), a pointer to the Video pane, and the scoreboard (push, names, scores, period,
// line, switches). The hub puts the show badge above it. The pane holds no state: every value is a show
// option, written and persisted at once; the push labels read the stage windows, and the option, stage
// refresh and window signals redraw it.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace qv {

class Clocks;
class SettingsChoice;
class SettingsColumn;
class ShowDocument;
class StageOutputs;
class StorePrompter;
struct ShowOptions;

class SurfacesPane final : public QWidget {
    Q_OBJECT
public:
    /// `prompter` asks for the idle image; `outputs` pushes, closes and identifies the stage windows.
    SurfacesPane(ShowDocument& document, Clocks& clocks, StorePrompter& prompter, StageOutputs& outputs,
                 QWidget* parent = nullptr);

    /// Reads every value from the store and the stage windows again.
    void refresh();

    /// The slider's range: opacities in thousandths.
    static constexpr int kOverlayMin = 150;
    static constexpr int kOverlayMax = 1000;

private:
    void buildDsmCard();
    void buildLayoutCard();
    void buildVideoCard();
    void buildScoreboardCard();

    /// A stage window's push button: closes the window while it is up, else pushes it.
    QPushButton* pushButton(const QString& label, const QString& name, bool (StageOutputs::*visible)() const,
                            void (StageOutputs::*open)(), void (StageOutputs::*close)());
    /// A committed yellow or red seconds entry.
    void commitThreshold(bool yellow);
    /// A committed home or away score.
    void commitScore(bool home);
    void chooseIdleImage();
    void refreshDisplays();

    ShowDocument& document_;
    Clocks& clocks_;
    StorePrompter& prompter_;
    StageOutputs& outputs_;

    SettingsColumn* column_ = nullptr;
    // Stage display
    QPushButton* dsmPush_ = nullptr;
    QCheckBox* dsmOnTop_ = nullptr;
    QLineEdit* dsmTitle_ = nullptr;
    QLineEdit* dsmText_ = nullptr;
    QComboBox* display_ = nullptr;
    // Stage layout
    QComboBox* layout_ = nullptr;
    SettingsChoice* clockScale_ = nullptr;
    QCheckBox* standby_ = nullptr;
    QCheckBox* next_ = nullptr;
    QCheckBox* notes_ = nullptr;
    QCheckBox* customLine_ = nullptr;
    QCheckBox* gameClock_ = nullptr;
    QCheckBox* shotClock_ = nullptr;
    QCheckBox* timeOfDay_ = nullptr;
    QCheckBox* progress_ = nullptr;
    QCheckBox* yellowOn_ = nullptr;
    QLineEdit* yellowSec_ = nullptr;
    QCheckBox* redOn_ = nullptr;
    QLineEdit* redSec_ = nullptr;
    QSlider* overlay_ = nullptr;
    QLabel* idleName_ = nullptr;
    QPushButton* idleClear_ = nullptr;
    // Scoreboard
    QPushButton* boardPush_ = nullptr;
    QCheckBox* boardOnTop_ = nullptr;
    QLineEdit* homeName_ = nullptr;
    QLineEdit* homeScore_ = nullptr;
    QLineEdit* awayName_ = nullptr;
    QLineEdit* awayScore_ = nullptr;
    QLineEdit* period_ = nullptr;
    QLineEdit* boardText_ = nullptr;
    QCheckBox* boardGameClock_ = nullptr;
    QCheckBox* boardPeriod_ = nullptr;
    QCheckBox* boardHomeAway_ = nullptr;
    QCheckBox* boardShotClock_ = nullptr;
};

} // namespace qv
