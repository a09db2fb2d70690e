#pragma once
// The Board pane of the settings hub: the show's name, the pad grid, pad metrics and labels, the pad key
// switch, play behaviour, the Space bar, the show's theme, the stage hero and the dock's Stop and Pause
// buttons, in ten cards. It holds no state: every control writes the store at once and every change
// signal of the groups it reads redraws it.
#include <QWidget>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qv {

class Clocks;
class SettingsChoice;
class SettingsColumn;
class Playback;
class ShowDocument;
class ShowEditing;
class ViewPrefs;


class BoardPane final : public QWidget {
    Q_OBJECT
public:
    BoardPane(ShowDocument& document, ShowEditing& editing, ViewPrefs& view, Playback& playback, Clocks& clocks,
              QWidget* parent = nullptr);

    /// Reads every value from the store again (the groups' change signals call it).
    void refresh();

private:
    void buildShowCards();
    void buildPadCards();
    void buildPlayCards();
    void buildChromeCards();

    ShowDocument& document_;
    ShowEditing& editing_;
    ViewPrefs& view_;
    Playback& playback_;
    Clocks& clocks_;

    SettingsColumn* column_ = nullptr;
    QLineEdit* showName_ = nullptr;
    QSpinBox* columns_ = nullptr;
    QSpinBox* rows_ = nullptr;
    QLabel* pageGrid_ = nullptr;
    QPushButton* applyAll_ = nullptr;
    QSpinBox* gap_ = nullptr;
    QSpinBox* corner_ = nullptr;
    QSpinBox* inner_ = nullptr;
    QDoubleSpinBox* titleSize_ = nullptr;
    QCheckBox* showSubtitle_ = nullptr;
    QCheckBox* showDuration_ = nullptr;
    QCheckBox* showHotkey_ = nullptr;
    QCheckBox* showEmpty_ = nullptr;
    QCheckBox* padKeys_ = nullptr;
    QLabel* padKeysLine_ = nullptr;
    QCheckBox* instantPlay_ = nullptr;
    QLabel* instantPlayLine_ = nullptr;
    SettingsChoice* secondPress_ = nullptr;
    QLabel* secondPressLine_ = nullptr;
    QCheckBox* volumeNorm_ = nullptr;
    QCheckBox* stereo_ = nullptr;
    SettingsChoice* spaceBar_ = nullptr;
    QLabel* spaceBarLine_ = nullptr;
    SettingsChoice* theme_ = nullptr;
    QCheckBox* stageHero_ = nullptr;
    QCheckBox* heroGameClock_ = nullptr;
    QCheckBox* heroShotClock_ = nullptr;
    QCheckBox* dockStop_ = nullptr;
    QCheckBox* dockPause_ = nullptr;
};

} // namespace qv
