#pragma once
// The Cue Editor's "Dynamics" page: channel gain, compressor, limiter and noise gate cards, the high- and
// low-pass filters, DC removal, normalize and "Safe limit". All of it is applied when the pad is next
// fired, so no control here pushes to the pad's sounding voices. The sheet frames the page in its
// "Dynamics · Cleanup" box. Main thread only.
//
// The write and readout rules are plain functions over the pad's effects (namespace `dynamics`), so they
// are tested without widgets.
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

#include "model/CueEffects.h"
#include "model/ParamRange.h"

class QAbstractButton;
class QLabel;

namespace qv {

class BoundSlider;
class CueEditorModel;
class LabeledSlider;

/// One labelled slider row of the three cards.
struct DynamicsRow {
    enum class Card { compressor, limiter, gate };
    Card card;
    const char* label;
    float CueEffects::*field;
    ParamRange range;   // the slider's
    const char* format; // printf of the value shown
    bool clampsWrite;   // a written value is held to the range (thresholds, ceiling, knee, range)
};

/// The rows in page order: compressor (6), limiter (3), gate (5).
inline const std::array<DynamicsRow, 14> kDynamicsRows{{
    {DynamicsRow::Card::compressor, "Threshold", &CueEffects::compThreshold, {-60, 0}, "%.0f dB", true},
    {DynamicsRow::Card::compressor, "Ratio", &CueEffects::compRatio, {1.5, 12}, "%.1f:1", false},
    {DynamicsRow::Card::compressor, "Attack", &CueEffects::compAttackMs, {0.1, 80}, "%.0f ms", false},
    {DynamicsRow::Card::compressor, "Release", &CueEffects::compReleaseMs, {10, 800}, "%.0f ms", false},
    {DynamicsRow::Card::compressor, "Knee", &CueEffects::compKneeDB, {0, 24}, "%.0f dB", true},
    {DynamicsRow::Card::compressor, "Output", &CueEffects::compOutputGainDB, {-24, 24}, "%+.1f dB", false},
    {DynamicsRow::Card::limiter, "Threshold", &CueEffects::limiterThreshold, {-30, 0}, "%.1f dB", true},
    {DynamicsRow::Card::limiter, "Ceiling", &CueEffects::limiterCeiling, {-6, 0}, "%.2f dB", true},
    {DynamicsRow::Card::limiter, "Release", &CueEffects::limiterReleaseMs, {1, 1000}, "%.0f ms", false},
    {DynamicsRow::Card::gate, "Threshold", &CueEffects::gateThreshold, {-80, 0}, "%.0f dB", true},
    {DynamicsRow::Card::gate, "Attack", &CueEffects::gateAttackMs, {0.02, 50}, "%.1f ms", false},
    {DynamicsRow::Card::gate, "Hold", &CueEffects::gateHoldMs, {0, 500}, "%.0f ms", false},
    {DynamicsRow::Card::gate, "Release", &CueEffects::gateReleaseMs, {5, 1000}, "%.0f ms", false},
    {DynamicsRow::Card::gate, "Range", &CueEffects::gateRangeDB, {-80, 0}, "%.0f dB", true},
}};

namespace dynamics {

/// The channel gain slider's range; its writes are held to it.
inline constexpr ParamRange kChannelGain{0, 12};
inline constexpr ParamRange kHpfSlider{0, 400};
inline constexpr ParamRange kLpfSlider{1000, 20000};
/// A low-pass written at or above this is stored as 0 (off).
inline constexpr double kLpfOffFrom = 19900;

/// What a row stores for a slider value (narrowed to the pad's single precision).
float written(const DynamicsRow& row, double value);
/// The value a row shows (readout and knob): a clamped row's value held to its range, any other row's as
/// stored (a ratio of 20 reads 20.0:1). Not a number shows the flat value, and so does an infinity
/// except in a held row, which shows the bound.
double shown(const DynamicsRow& row, const CueEffects& fx);
QString readout(const DynamicsRow& row, const CueEffects& fx);

float channelGainWritten(double value);
/// The channel gain as shown, held to 0…12 dB.
double channelGainShown(const CueEffects& fx);
QString channelGainText(const CueEffects& fx);

/// "HPF 120 Hz" above 20 Hz, else "HPF off" (the filter only runs above 20 Hz); stored as given.
QString hpfCaption(const CueEffects& fx);
/// Where the low-pass slider sits: the corner, or the right end while the filter is off (0 or less).
double lpfSliderValue(const CueEffects& fx);
/// 19900 Hz or more stores 0 (off); anything lower is stored as it is.
float lpfWritten(double value);
/// "LPF 8000 Hz" while the filter runs (above 0, below 20000), else "LPF off".
QString lpfCaption(const CueEffects& fx);

/// "Safe limit": the limiter on at 0 dB, ceiling −0.3 dB, release 50 ms, and normalize on; nothing else.
void applySafeLimit(CueEffects& fx);

} // namespace dynamics

class DynamicsTab : public QWidget {
    Q_OBJECT
public:
    explicit DynamicsTab(CueEditorModel& model, QWidget* parent = nullptr);

    /// Shows the working copy quietly (nothing is written back).
    void refresh();

    // The controls, by name (tests).
    LabeledSlider* row(std::size_t index) const { return rows_[index]; }
    QAbstractButton* stageSwitch(DynamicsRow::Card card) const { return switches_[std::size_t(card)]; }
    /// The card's rows are shown (its switch is on).
    bool rowsShown(DynamicsRow::Card card) const;
    /// "On"/"Off" beside the compressor's and the limiter's switch; the gate has none (empty).
    QString stateWord(DynamicsRow::Card card) const;
    QColor stateColor(DynamicsRow::Card card) const;
    BoundSlider* channelGainSlider() const { return channelGain_; }
    QString channelGainText() const;
    BoundSlider* hpfSlider() const { return hpf_; }
    BoundSlider* lpfSlider() const { return lpf_; }
    QString hpfCaption() const;
    QString lpfCaption() const;
    QAbstractButton* dcRemove() const { return dcRemove_; }
    QAbstractButton* normalize() const { return normalize_; }
    QAbstractButton* safeLimit() const { return safeLimit_; }

private:
    QWidget* buildChannelGainCard();
    QWidget* buildStageCard(DynamicsRow::Card card, const QString& title, bool stateWord);
    QWidget* buildFilters();
    QWidget* buildBottomRow();
    /// Every edit here waits for the next fire.
    void write(const std::function<void(CueEffects&)>& change);

    CueEditorModel& model_;
    std::array<LabeledSlider*, kDynamicsRows.size()> rows_{};
    std::array<QAbstractButton*, 3> switches_{};
    std::array<QLabel*, 3> stateWords_{};
    std::array<QWidget*, 3> cardRows_{};
    BoundSlider* channelGain_ = nullptr;
    QLabel* channelGainText_ = nullptr;
    BoundSlider* hpf_ = nullptr;
    BoundSlider* lpf_ = nullptr;
    QLabel* hpfCaption_ = nullptr;
    QLabel* lpfCaption_ = nullptr;
    QAbstractButton* dcRemove_ = nullptr;
    QAbstractButton* normalize_ = nullptr;
    QAbstractButton* safeLimit_ = nullptr;
};

} // namespace qv
