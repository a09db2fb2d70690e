#pragma once
// The Video pane: what the show does with picture. The soundtrack mute (reaching the players on screen at
// once), what is on screen now with "Stop all picture" and the video desk, the machine's named displays,
// the show's default fit and ending for video cues, and how video cues meet the stage display. The show
// options it edits are the show's; the named displays are the stage controller's. It keeps no state.
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace qv {

class Clocks;
class ShowDocument;
class SettingsColumn;
class SurfacePushController;
class VideoDisplayEditor;
class VideoNowPlayingCard;

class VideoPane final : public QWidget {
    Q_OBJECT
public:
    VideoPane(ShowDocument& document, Clocks& clocks, SurfacePushController& outputs, QWidget* parent = nullptr);

    /// The pickers' items, in the order of the enumerations' cases.
    static const QStringList& fitLabels();
    static const QStringList& endActionLabels();

    /// Reads every value from the store and the stage windows again.
    void refresh();

private:
    void buildSoundtrackCard();
    void buildNowPlayingCard();
    void buildDisplaysCard();
    void buildDefaultsCard();
    void buildDsmCard();

    ShowDocument& document_;
    Clocks& clocks_;
    SurfacePushController& outputs_;
    SettingsColumn* column_ = nullptr;
    QCheckBox* mute_ = nullptr;
    VideoNowPlayingCard* nowPlaying_ = nullptr;
    VideoDisplayEditor* displays_ = nullptr;
    QComboBox* fit_ = nullptr;
    QComboBox* endAction_ = nullptr;
    QCheckBox* autoPush_ = nullptr;
    QCheckBox* overlay_ = nullptr;
    QCheckBox* catchUntargeted_ = nullptr;
    QPushButton* dsm_ = nullptr;
};

} // namespace qv
