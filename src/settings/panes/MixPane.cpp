/*
 * Builds the equalizer, master and device cards of the mix settings and keeps them equal to the
 * stores. A control's handler writes to a store and leaves the readouts alone; the store's change
 * signal then runs refresh, which sets every control and percent text from the stored values.
 * Sliders work in whole positions of a thousandth, so levels are scaled on the way in and out, and
 * refresh moves them with their signals blocked to keep the loop from feeding itself.
 */
#include "settings/panes/MixPane.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

#include "model/SettingsPane.h"
#include "settings/SettingsControls.h"
#include "shell/theme/QVFonts.h"
#include "shell/widgets/SettingsCard.h"
#include "store/command/ShowCommand.h"
#include "store/core/ViewServices.h"
#include "store/patch/AudioPatch.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

// Ends of the duck slider as gains; at 1000 positions per unit they become 50 and 900.
constexpr double kDuckMin = 0.05;
constexpr double kDuckMax = 0.9;

/// A level as a whole percent, cut toward zero in single precision (0.87 reads 87%).
QString percentText(float level) {
    // Cutting instead of rounding means 100% appears at full level and not just below it: 0.999
    // gives 99.9 and reads 99%.
    return QString::number(static_cast<long long>(std::trunc(level * 100.0f))) + QLatin1Char('%');
}

// Rounds the ends to whole positions, so a product such as 0.9 times 1000 cannot lose a position
// to floating-point error. A single step of 10 is one percent and a page step of 100 is ten
// percent.
QSlider* levelSlider(double min, double max, const QString& name) {
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(name);
    slider->setRange(int(std::lround(min * MixPane::kSliderScale)), int(std::lround(max * MixPane::kSliderScale)));
    slider->setSingleStep(10);
    slider->setPageStep(100);
    slider->setMinimumWidth(160);
    return slider;
}

// The fixed width keeps the slider beside it from changing length as the text goes from "5%" to
// "100%". The text itself is filled in by refresh.
QLabel* readout(int width, const QFont& font, const QString& name) {
    auto* label = settingsLabel({});
    label->setObjectName(name);
    label->setFont(font);
    label->setFixedWidth(width);
    return label;
}

SettingsStepper* fadeStepper(double max, const QString& name) {
    auto* s = new SettingsStepper(0.1, max, 0.1, [](double v) { return QString::asprintf("%.1f", v); });
    s->setObjectName(name);
    return s;
}

/// Tenths of a second, so repeated steps do not drift.
double tenths(double seconds) { return std::round(seconds * 10.0) / 10.0; }

// Without the blocker, setValue would emit valueChanged and the handler would write the rounded
// level back to the store: 0.7071 becomes position 707 and would return as 0.707.
void setSliderQuietly(QSlider* slider, double value) {
    const QSignalBlocker quiet(slider);
    slider->setValue(int(std::lround(value * MixPane::kSliderScale)));
}

} // namespace

MixPane::MixPane(Playback& playback, ViewPrefs& view, AudioPatch& patch, ShellState& shell, ViewServices& services,
                 QWidget* parent)
    : QWidget(parent), playback_(playback), view_(view), patch_(patch), shell_(shell), services_(services) {
    column_ = settingsColumn(this, QStringLiteral("mixPane"));

    auto* eq = column_->add(new SettingsCard(
        "Equalizer", QStringLiteral("15-band graphic EQ on every cue. The analyzer is off until you turn it on.")));
    analyzer_ = eq->add(settingsToggle("Analyzer on when Full EQ opens", QStringLiteral("rtaDefaultOn"),
                                       [this](bool on) { view_.setRtaDefaultOn(on); }));

    auto* master =
        column_->add(new SettingsCard("Master", QStringLiteral("These adjust levels only — never stop the engine graph")));
    // setRange runs inside levelSlider, before any handler is connected. This matters for the duck
    // slider below, whose range moves it from 0 to 50: connected earlier, it would write 0.05 to
    // the store while the pane is being built.
    master_ = levelSlider(0, 1, QStringLiteral("masterVolume"));
    // The same operation as the stage hero, the stacks strip and the remote.
    connect(master_, &QSlider::valueChanged, this, [this](int v) {
        // Both operands are made float, since an integer division would give 0 for every position
        // below 1000; position 750 gives 0.75.
        services_.perform(ShowCommand::masterVolume(float(v) / float(kSliderScale)));
    });
    masterReadout_ = readout(40, QVFonts::monoDigits(12), QStringLiteral("masterReadout"));
    auto* masterRow = new QHBoxLayout;
    masterRow->setSpacing(8);
    masterRow->addWidget(settingsLabel("Master volume"), 0, Qt::AlignVCenter);
    masterRow->addWidget(master_, 1, Qt::AlignVCenter);
    masterRow->addWidget(masterReadout_, 0, Qt::AlignVCenter);
    master->addLayout(masterRow);

    monoFix_ = master->add(settingsToggle("Auto-fix mono / hard-pan on import", QStringLiteral("fixMonoOnImport"),
                                          [this](bool on) { playback_.modes().setFixMonoOnImport(on); }));
    monoFix_->setFont(QVFonts::system(12));
    master->addWidget(sizedSettingsNote("Analyzes new drops offline and sets Mono from L/R or Mono Sum when needed. Never runs "
                                "on the fire path.",
                                10));

    fadeIn_ = fadeStepper(10.0, QStringLiteral("fadeInDefault"));
    // The flag selects the fade: true for the fade in, false for the fade out below. Rounding
    // turns a sum such as 0.30000000000000004 into 0.3 before it is stored.
    connect(fadeIn_, &SettingsStepper::stepped, this, [this](double s) { playback_.modes().setFadeDefault(true, tenths(s)); });
    master->addLayout(settingsRow("Default fade in (s)", fadeIn_));
    master->addWidget(sizedSettingsNote("Used when the Fade In pill is lit — every fired cue ramps in.", 10));
    fadeOut_ = fadeStepper(15.0, QStringLiteral("fadeOutDefault"));
    connect(fadeOut_, &SettingsStepper::stepped, this,
            [this](double s) { playback_.modes().setFadeDefault(false, tenths(s)); });
    master->addLayout(settingsRow("Default fade out (s)", fadeOut_));
    master->addWidget(sizedSettingsNote("Used when Fade Out pill is lit, Esc fade-stop, and Space→Fade. Default 1.0s.", 10));

    duck_ = levelSlider(kDuckMin, kDuckMax, QStringLiteral("duckAmount"));
    connect(duck_, &QSlider::valueChanged, this,
            [this](int v) { playback_.modes().setDuckAmount(float(v) / float(kSliderScale)); });
    duckReadout_ = readout(36, QVFonts::mono(11), QStringLiteral("duckReadout"));
    duckReadout_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The row takes one control, so the slider and its readout share a plain widget. Its margins
    // are zero to keep them in line with the other rows.
    auto* duckControl = new QWidget;
    auto* duckRow = new QHBoxLayout(duckControl);
    duckRow->setContentsMargins(0, 0, 0, 0);
    duckRow->setSpacing(8);
    duckRow->addWidget(duck_, 1, Qt::AlignVCenter);
    duckRow->addWidget(duckReadout_, 0, Qt::AlignVCenter);
    master->addLayout(settingsRow("Duck residual", duckControl));
    master->addWidget(settingsNote("When Duck mode is lit, beds play at this residual (e.g. 35% = drop to about a "
                                   "third). Per-cue Cue Editor Duck overrides when its fader is enabled."));
    // None of the four is kept: the operator must not count on them after a restart.
    QLabel* session = settingsNote("For this session only: the master volume, the default fades and the duck residual "
                                   "go back to their defaults when Quorvales starts again.");
    session->setObjectName(QStringLiteral("sessionValuesNote"));
    master->addWidget(session);

    // No project badge here: none of these values is saved with the show.
    auto* devices = column_->add(new SettingsCard("Devices and patch"));
    devices->addWidget(sizedSettingsNote("House and monitor outputs are under Devices. Bus routing is under Patch. Both stay "
                                 "here when the dock is hidden.",
                                 12));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(settingsButton("Devices", QStringLiteral("openDevices"),
                                      [this] { shell_.openSettings(SettingsPane::audioDevices); }),
                       0, Qt::AlignVCenter);
    buttons->addWidget(settingsButton("Patch", QStringLiteral("openPatch"), [this] { patch_.openAudioPatchSettings(); }),
                       0, Qt::AlignVCenter);
    buttons->addStretch(1);
    devices->addLayout(buttons);

    const auto redraw = [this] { refresh(); };
    // Looping over the signals works because the four member pointers have the same type; one with
    // a different signature would not compile in this list and needs a connect of its own.
    for (auto signal : {&TransportModes::masterVolumeChanged, &TransportModes::fixMonoOnImportChanged,
                        &TransportModes::fadeDefaultsChanged, &TransportModes::duckAmountChanged})
        connect(&playback_.modes(), signal, this, redraw);
    connect(&view_, &ViewPrefs::rtaDefaultOnChanged, this, redraw);
    // Fills the controls for the first time, as the signals above report later changes and not the
    // present values.
    refresh();
}

void MixPane::refresh() {
    setQuietly(analyzer_, view_.rtaDefaultOn());
    const float level = playback_.modes().masterVolume();
    setSliderQuietly(master_, level);
    showText(masterReadout_, percentText(level));
    setQuietly(monoFix_, playback_.modes().fixMonoOnImport());
    fadeIn_->setValue(playback_.modes().fadeInDefault());
    fadeOut_->setValue(playback_.modes().fadeOutDefault());
    const float duck = playback_.modes().duckAmount();
    // A stored residual outside the slider's range stops at its end while the readout shows the
    // real value: 1.0 puts the slider at 900 and reads 100%. As the move is quiet, the stored
    // value is not pulled into the range.
    setSliderQuietly(duck_, duck);
    showText(duckReadout_, percentText(duck));
}

} // namespace qv
