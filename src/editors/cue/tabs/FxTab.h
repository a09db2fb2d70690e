#pragma once
// The Cue Editor's "FX" page: the "Reverb" box (switch, type, wet level and the tone of the path into the
// reverb) over the "Level · Pitch · Duck" box (four effect faders and the varispeed switch). Every control
// but varispeed is heard at once on the pad's sounding voices; varispeed waits for the next fire. The page
// brings its own two boxes: the sheet installs it as it is. Main thread only.
#include <QWidget>

#include <array>
#include <functional>

#include "model/CueEffects.h"

class QAbstractButton;
class QCheckBox;
class QLabel;

namespace qv {

class BoundSlider;
class CueEditorModel;
class EffectFader;
class SegmentedPicker;

/// The reverb low-pass as its slider shows it: an off filter (0 or less) sits at the right end, 18000.
double reverbLpfSliderValue(float storedHz);
/// A slider position of the reverb low-pass as stored: 17500 and up turn the filter off (0).
float reverbLpfStored(double sliderHz);
/// "Verb HPF 120 Hz", or "Verb HPF off" at 30 Hz and below.
QString reverbHpfCaption(float hz);
/// "Verb LPF 12000 Hz" strictly between 0 and 18000, else "Verb LPF off".
QString reverbLpfCaption(float hz);

class FxTab : public QWidget {
    Q_OBJECT
public:
    explicit FxTab(CueEditorModel& model, QWidget* parent = nullptr);

    /// Shows the working copy quietly (also on every change of the model).
    void refresh();

    // The controls, for the sheet's tests and these.
    enum class Fader { volume, tempo, pitch, duck };
    QAbstractButton* reverbSwitch() const { return reverbSwitch_; }
    SegmentedPicker* reverbTypePicker() const { return types_; }
    /// The type picker's segment for `type`.
    QAbstractButton* reverbTypeSegment(ReverbType type) const;
    BoundSlider* wetSlider() const { return wet_; }
    QString wetText() const;
    BoundSlider* hpfSlider() const { return hpf_; }
    BoundSlider* lpfSlider() const { return lpf_; }
    QString hpfCaption() const;
    QString lpfCaption() const;
    EffectFader* fader(Fader which) const { return faders_[std::size_t(which)]; }
    QCheckBox* varispeed() const { return varispeed_; }

private:
    QWidget* buildReverb();
    QWidget* buildLevel();
    /// A change heard at once.
    void live(const std::function<void(CueEffects&)>& change);

    CueEditorModel& model_;
    QAbstractButton* reverbSwitch_ = nullptr;
    SegmentedPicker* types_ = nullptr;
    BoundSlider* wet_ = nullptr;
    QLabel* wetText_ = nullptr;
    BoundSlider* hpf_ = nullptr;
    BoundSlider* lpf_ = nullptr;
    QLabel* hpfCaption_ = nullptr;
    QLabel* lpfCaption_ = nullptr;
    std::array<EffectFader*, 4> faders_{};
    QCheckBox* varispeed_ = nullptr;
};

} // namespace qv
