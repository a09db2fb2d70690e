#pragma once
// The Cue Editor's trim and fades panel, the content of its "Trim · Fades" box: the mode switch and hint,
// "Fullscreen" and "Custom Trim", five time readouts, the trim editor's area, the marks' fine tuners,
// the fade times and the envelope tools. Every control edits the model's working copy and nothing is
// heard before Play or Save; only the hand-over to the waveform studio writes the show.
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "model/SoundButton.h"
#include "platform/core/Uuid.h"

class QAbstractButton;
class QLabel;

namespace qv {

class CueEditorModel;
class EditorSlot;
class EditorReadout;
class FadeStepper;
class FineTuneBlock;
class LineLimitedLabel;
class SegmentedPicker;

// The panel's rules on the working copy, without widgets.
namespace trim_panel {

/// A fade time from a stepper or its field: stored (never below 0), and the envelope rebuilt from both
/// fade times between the marks; hand-drawn points go.
void writeFadeTime(SoundButton& pad, bool fadeIn, double seconds);
/// "Clear": no fades, no envelope.
void clearFades(SoundButton& pad);
/// "0.5s": both fades 0.5 s and the envelope rebuilt from them.
void halfSecondFades(SoundButton& pad);
/// The mark in a fine tuner writes: held at least 0.01 s before the mark out (and not below 0), so the
/// pad never plays an empty span.
double heldMarkIn(const SoundButton& pad, double value);
/// The mark out a fine tuner writes: between the mark in + 0.01 s and the duration.
double heldMarkOut(const SoundButton& pad, double value);
/// A fine tuner's write of the mark in (or out), held as above; the envelope follows the moved mark.
void writeMark(SoundButton& pad, bool markIn, double seconds);
/// "· active": a fade longer than 0.001 s, or an envelope with a point.
bool fadesActive(const SoundButton& pad);
/// The envelope's point count when it holds three points or more.
std::optional<long long> envelopePointCount(const SoundButton& pad);
/// The hint line under the mode switch.
QString hint(bool fadesMode);

} // namespace trim_panel

class TrimFadesPanel final : public QWidget {
    Q_OBJECT
public:
    /// `openWaveformStudio` opens the studio on a pad (the store's media operation).
    TrimFadesPanel(CueEditorModel& model, std::function<void(const Uuid&)> openWaveformStudio,
                   QWidget* parent = nullptr);

    /// Replaces the trim editor in its area (the panel makes its own; tests put a plain widget). `sync` brings it up to date with the working copy and the
    /// playhead; the panel calls it on every change and, while the pad sounds, every 0.05 s.
    void setEditor(QWidget* editor, std::function<void()> sync);
    QWidget* editorArea() const { return area_; }
    QWidget* editor() const;

    /// Shows the working copy and the sheet's state (no control writes back).
    void refresh();
    /// Writes the working copy into the show as one "Edit pad" step and opens the waveform studio on it.
    void handOver();

    // For tests and the sheet.
    SegmentedPicker* modePicker() const { return mode_; }
    LineLimitedLabel* hintLabel() const { return hint_; }
    QAbstractButton* fullscreenButton() const { return fullscreen_; }
    QAbstractButton* customTrimToggle() const { return customTrim_; }
    EditorReadout* markInReadout() const { return markInBadge_; }
    EditorReadout* totalReadout() const { return total_; }
    EditorReadout* elapsedReadout() const { return elapsed_; }
    EditorReadout* remainReadout() const { return remain_; }
    EditorReadout* markOutReadout() const { return markOutBadge_; }
    FineTuneBlock* markInBlock() const { return markInBlock_; }
    FineTuneBlock* markOutBlock() const { return markOutBlock_; }
    FadeStepper* fadeInStepper() const { return fadeIn_; }
    FadeStepper* fadeOutStepper() const { return fadeOut_; }
    QAbstractButton* clearButton() const { return clear_; }
    QAbstractButton* halfSecondButton() const { return halfSecond_; }
    QAbstractButton* drawButton() const { return draw_; }
    /// "Fade times", then "· active" and "· N pts" as shown.
    QString headingText() const;
    /// The playhead timeline runs (the pad sounds).
    bool followingPlayhead() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildReadouts();
    QWidget* buildEditorArea();
    QWidget* buildTuning();
    void installEditor();
    void applyCustomTrim();
    void followVoices();

    CueEditorModel& model_;
    std::function<void(const Uuid&)> openWaveformStudio_;
    SegmentedPicker* mode_ = nullptr;
    LineLimitedLabel* hint_ = nullptr;
    QAbstractButton* fullscreen_ = nullptr;
    QAbstractButton* customTrim_ = nullptr;
    EditorReadout* markInBadge_ = nullptr;
    EditorReadout* total_ = nullptr;
    EditorReadout* elapsed_ = nullptr;
    EditorReadout* remain_ = nullptr;
    EditorReadout* markOutBadge_ = nullptr;
    QWidget* area_ = nullptr;
    FineTuneBlock* markInBlock_ = nullptr;
    FineTuneBlock* markOutBlock_ = nullptr;
    FadeStepper* fadeIn_ = nullptr;
    FadeStepper* fadeOut_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* active_ = nullptr;
    QLabel* points_ = nullptr;
    QAbstractButton* clear_ = nullptr;
    QAbstractButton* halfSecond_ = nullptr;
    QAbstractButton* draw_ = nullptr;
    EditorSlot* slot_ = nullptr;
};

} // namespace qv
