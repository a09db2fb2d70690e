/*
 * Builds the gain row and keeps it in step with the recorder, which holds the actual gain. Slider
 * moves and the reset button only call setInputGainDB(); the readout, its colour and the reset
 * button's state change in syncGain(), which reads the value back. The slider works in whole
 * tenths of a decibel, so both directions convert by kSliderSteps. syncClipping() separately shows
 * or hides the badge from the recorder's clip state.
 */
#include "recorder/views/RecorderGainRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "recorder/views/RecorderTexts.h"
#include "recorder/views/RecorderViewKit.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ThemedWidgets.h"

namespace qv::recorderviews {

namespace {
/// The slider counts tenths of a decibel.
constexpr int kSliderSteps = 10;
} // namespace

RecorderGainRow::RecorderGainRow(recorder::SystemAudioRecorder& recorder, QWidget* parent)
    : QWidget(parent), recorder_(recorder) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto* labels = new QWidget(this);
    // At least the design's 168; the caption keeps its whole text where the font runs wider.
    labels->setMinimumWidth(168);
    auto* labelColumn = new QVBoxLayout(labels);
    labelColumn->setContentsMargins(0, 0, 0, 0);
    labelColumn->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    titleLine->addWidget(themed::makeLabel(
        QStringLiteral("INPUT GAIN"), QVFonts::tracked(QVFonts::system(9, kHeavy), 0.9), tone(QVColor::muted), labels));
    clip_ = new QLabel(QStringLiteral("CLIP"), labels);
    clip_->setObjectName("recorder.clip");
    clip_->setFont(QVFonts::tracked(QVFonts::system(9, kHeavy), 0.8));
    // HexArgb keeps the alpha in the colour text; the default name() form would drop it and lose
    // any transparency.
    clip_->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 3px; padding: 1px 5px;")
            .arg(tone(QVColor::btnStop).name(QColor::HexArgb), tone(QVColor::btnStop, 0.18).name(QColor::HexArgb)));
    // The badge comes and goes with the clip indication; its place stays so the row does not jump.
    QSizePolicy keep = clip_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    clip_->setSizePolicy(keep);
    titleLine->addWidget(clip_);
    titleLine->addStretch(1);
    labelColumn->addLayout(titleLine);
    labelColumn->addWidget(themed::makeLabel(QStringLiteral("Amplitude · 10^(dB/20) · written to disk"),
                                             QVFonts::system(9, QFont::Medium), tone(QVColor::muted, 0.9), labels));
    row->addWidget(labels);

    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName("recorder.gain");
    // From -240 to 240, so the slider cannot ask for a gain outside the recorder's -24 to 24 dB.
    slider_->setRange(int(SystemAudioRecorder::kMinGainDB) * kSliderSteps,
                      int(SystemAudioRecorder::kMaxGainDB) * kSliderSteps);
    slider_->setSingleStep(1);
    // One single step is 0.1 dB and one page step 1 dB.
    slider_->setPageStep(10);
    slider_->setToolTip(
        QStringLiteral("Input gain in decibels. 0 dB = unity. Applied to monitoring and the recorded file."));
    // Every value the operator passes through is applied and stored, not only where the drag ends.
    connect(slider_, &QSlider::valueChanged, this,
            [this](int tenths) { recorder_.setInputGainDB(float(tenths) / float(kSliderSteps), true); });
    row->addWidget(slider_, 1);

    value_ = themed::makeLabel({}, QVFonts::mono(12, QFont::DemiBold), tone(QVColor::muted), this);
    value_->setObjectName("recorder.gainValue");
    // A fixed width keeps the slider from changing length as the readout's text changes.
    value_->setFixedWidth(72);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(value_);

    reset_ = borderedButton(QStringLiteral("0 dB"), true, this);
    reset_->setObjectName("recorder.gainReset");
    reset_->setToolTip(QStringLiteral("Reset to unity gain (0 dB)"));
    // The slider is not moved here; it follows at the next syncGain().
    connect(reset_, &QPushButton::clicked, this, [this] { recorder_.setInputGainDB(0, true); });
    row->addWidget(reset_);

    syncGain();
    syncClipping();
}

void RecorderGainRow::syncGain() {
    const float dB = recorder_.inputGainDB();
    {
        // Without the block, setValue() could fire valueChanged and write the rounded gain back:
        // -3.27 dB would be stored as -3.3.
        const QSignalBlocker quiet(slider_);
        // Rounded rather than cut: -3.3 held as a float, times 10, is about -32.9999995, which a
        // plain cast would turn into -32.
        slider_->setValue(int(std::lround(double(dB) * kSliderSteps)));
    }
    const bool unity = isUnityGain(dB);
    value_->setText(QString::fromStdString(gainText(dB)));
    themed::setLabelColor(value_, tone(unity ? QVColor::muted : QVColor::text));
    reset_->setEnabled(!unity);
}

void RecorderGainRow::syncClipping() { clip_->setVisible(recorder_.isClipping()); }

} // namespace qv::recorderviews
