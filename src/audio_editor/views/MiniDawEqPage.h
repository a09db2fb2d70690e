#pragma once
// The channel strip's EQ page for one channel: the EQ switch, six presets, the channel gain with its
// readout and fifteen band faders. Dragging a band is heard at once through the preview and written once
// on release; the switch, presets and gain go through the editor's track updates. The page follows the
// session (undo, presets) without pulling a control away from the operator's hand.
#include "audio_editor/views/InstantControls.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QGraphicsOpacityEffect;

namespace qv {
class ProfessionalFader;
class QVButton;
} // namespace qv

namespace qv::audioeditor {

class EditorGrabSlider;
class MiniDawEditorState;

/// One band column: a fader with the band's value above and its frequency below.
class EQBandControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 120;
    static constexpr int kInset = 14;
    /// Wide enough that at ease the fifteen columns take about as much as the dynamics beside them.
    static constexpr int kEasyWidth = 48;

    EQBandControl(const QString& hz, double value, std::function<void(double)> onLive,
                  std::function<void(double)> onCommit, QWidget* parent = nullptr);

    /// The model's gain: followed when no drag runs and it moved by more than 0.05 dB.
    void setValue(double value);
    /// The drag's position while one runs, else the held value.
    double shownValue() const { return drag_.value_or(held_); }
    bool dragging() const { return drag_.has_value(); }

    ProfessionalFader* fader() const { return fader_; }
    QLabel* readout() const { return readout_; }
    QLabel* label() const { return label_; }

    QSize sizeHint() const override { return {kEasyWidth, kHeight}; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void showValue();

    std::optional<double> drag_;
    double held_;
    std::function<void(double)> onLive_;
    std::function<void(double)> onCommit_;
    ProfessionalFader* fader_ = nullptr;
    QLabel* readout_ = nullptr;
    QLabel* label_ = nullptr;
};

class MiniDawEqPage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kOffOpacity = 0.45;

    /// The page of channel `trackIndex` (an index inside the session's tracks).
    MiniDawEqPage(MiniDawEditorState& state, int trackIndex, QWidget* parent = nullptr);

    int trackIndex() const { return trackIndex_; }
    /// The switch's shown state.
    bool isOn() const { return on_; }

    InstantSwitch* eqSwitch() const { return switch_; }
    QVButton* presetButton(int index) const { return presets_[std::size_t(index)]; }
    EditorGrabSlider* gainSlider() const { return gain_; }
    QLabel* gainReadout() const { return gainReadout_; }
    /// The channel gain, its slider and its readout as one piece, at the end of the page's header until
    /// the channel strip lays it on its own header line (the presets keep their room on a narrow window).
    QWidget* gainRow() const { return gainRow_; }
    EQBandControl* band(int index) const { return bands_[std::size_t(index)]; }
    QWidget* bandRow() const { return bandRow_; }
    double bandRowOpacity() const;

private:
    /// Shows the session's values of the channel.
    void follow();
    void showOn(bool on);
    void handOverEngaged();
    void bandLive(int band, double value);
    void bandCommit(int band, double value);

    MiniDawEditorState& state_;
    int trackIndex_;
    bool on_ = true;
    bool modelEnabled_ = true;
    RefreshOnce handOver_{this, [this] { handOverEngaged(); }}; // the shown state, on the next loop turn
    InstantSwitch* switch_ = nullptr;
    std::array<QVButton*, 6> presets_{};
    EditorGrabSlider* gain_ = nullptr;
    QLabel* gainReadout_ = nullptr;
    QWidget* gainRow_ = nullptr;
    QWidget* bandRow_ = nullptr;
    QGraphicsOpacityEffect* bandFade_ = nullptr;
    std::array<EQBandControl*, 15> bands_{};
};

} // namespace qv::audioeditor
