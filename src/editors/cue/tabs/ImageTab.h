#pragma once
// The Cue Editor's "Image" page: channel mode, pan, output bus and extra sends; the stereo analysis's
// advice with its fixes; and, folded out, A/B against flat imaging, imaging copy and paste, "Solo
// preview", reset, width, delay and the per-side gain, mute and phase. Only the pan controls, A/B, Paste
// and "Reset image" are heard at once; the rest is applied at the pad's next fire. The sheet frames the
// page in its "Channel · Imaging" box; the analysis itself runs when the sheet opens
// (CueEditorModel::appear). Main thread only.
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

#include "model/CueEffects.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;

namespace qv {

class BoundSlider;
class CueEditorModel;
class MotionValue;
class SegmentedPicker;

namespace imagingTab {

/// The buses that get an "Extra sends" row, in order (not broadcast and monitor).
inline constexpr std::array<AudioBusId, 6> kSendBuses{AudioBusId::aux1, AudioBusId::aux2, AudioBusId::aux3,
                                                      AudioBusId::aux4, AudioBusId::dsm,  AudioBusId::scoreboard};

/// The pad sends to `bus` (an entry exists).
bool sends(const CueEffects& fx, AudioBusId bus);
/// Ticking: every entry for the bus goes and one at gain 1 is appended. Unticking: every entry for the bus
/// goes; an empty list is stored as none.
void setSend(CueEffects& fx, AudioBusId bus, bool on);
/// The gain of the first entry for the bus; 1 when there is none.
double sendGain(const CueEffects& fx, AudioBusId bus);
/// Writes the first entry for the bus only.
void setSendGain(CueEffects& fx, AudioBusId bus, double gain);

/// The pan as shown and as the slider sits: −1…1, centre for a value that is not a number.
double shownPan(const CueEffects& fx);
/// "C", "L50", "R25" of the pan as shown.
QString panText(const CueEffects& fx);

/// "Width 100%" and "L/R delay +0.0 ms" of the stored values.
QString widthCaption(const CueEffects& fx);
QString delayCaption(const CueEffects& fx);

} // namespace imagingTab

class ImageTab : public QWidget {
    Q_OBJECT
public:
    explicit ImageTab(CueEditorModel& model, QWidget* parent = nullptr);

    /// Shows the working copy and the sheet's state quietly (nothing is written back).
    void refresh();

    // The controls, by name (tests).
    enum class Button { analyze, applyFix, centerMono, fixL, fixR, center, ab, copy, paste, resetImage, advanced };
    QAbstractButton* button(Button which) const;
    QAbstractButton* modeSegment(ChannelMode mode) const;
    BoundSlider* panSlider() const { return pan_; }
    QString panText() const;
    QComboBox* busPicker() const { return bus_; }
    QCheckBox* sendBox(std::size_t row) const { return sendBoxes_[row]; }
    BoundSlider* sendSlider(std::size_t row) const { return sendSliders_[row]; }
    /// The analysis's advice ("" while there is none; hidden then).
    QString noteText() const;
    bool noteShown() const;
    QWidget* advancedSection() const { return advanced_; }
    BoundSlider* widthSlider() const { return width_; }
    BoundSlider* delaySlider() const { return delay_; }
    QString widthCaption() const;
    QString delayCaption() const;
    /// Side 0 = left, 1 = right.
    BoundSlider* gainSlider(int side) const { return gains_[std::size_t(side)]; }
    QCheckBox* muteBox(int side) const { return mutes_[std::size_t(side)]; }
    QCheckBox* phaseBox(int side) const { return phases_[std::size_t(side)]; }
    QCheckBox* soloBox() const { return solo_; }

private:
    QWidget* buildModeRow();
    QWidget* buildPanRow();
    QWidget* buildActionRow();
    QWidget* buildSends();
    QWidget* buildAdvanced();
    /// An edit of the copy; only the pan's is heard at once.
    void write(const std::function<void(CueEffects&)>& change, bool live = false);
    /// Mode and pan 0 (the analysis fixes; not pushed).
    void fix(ChannelMode mode, bool resetWidth = false);
    void showAdvanced(bool on);

    CueEditorModel& model_;
    SegmentedPicker* modes_ = nullptr;
    BoundSlider* pan_ = nullptr;
    QLabel* panText_ = nullptr;
    QComboBox* bus_ = nullptr;
    std::array<QCheckBox*, imagingTab::kSendBuses.size()> sendBoxes_{};
    std::array<BoundSlider*, imagingTab::kSendBuses.size()> sendSliders_{};
    QLabel* note_ = nullptr;
    QAbstractButton* advancedHeader_ = nullptr;
    QWidget* advanced_ = nullptr;
    bool advancedOpen_ = false;
    BoundSlider* width_ = nullptr;
    BoundSlider* delay_ = nullptr;
    QLabel* widthCaption_ = nullptr;
    QLabel* delayCaption_ = nullptr;
    std::array<BoundSlider*, 2> gains_{};
    std::array<QCheckBox*, 2> mutes_{};
    std::array<QCheckBox*, 2> phases_{};
    QCheckBox* solo_ = nullptr;
    std::array<QAbstractButton*, 11> buttons_{};
};

} // namespace qv
