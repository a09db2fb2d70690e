/*
 * Shows the list of live rules and sends the emergency actions straight to the services that carry
 * them out. The constructor builds one row for each entry of kRules and keeps a pointer to the
 * label of the row with the "%1" placeholder, so that its text can be rewritten later. The change
 * signals and showEvent both lead to refresh, which reads the MIDI master switch and the fade-out
 * default afresh, as the pane keeps no copy of either. The panic button is enabled while the MIDI
 * master is on; the stop button does not depend on it.
 */
#include "settings/panes/SafetyPane.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "model/BoardTheme.h"
#include "settings/SettingsAccents.h"
#include "settings/SettingsControls.h"
#include "shell/theme/QVChrome.h"
#include "shell/widgets/SettingsCard.h"
#include "store/command/ShowCommand.h"
#include "store/core/ViewServices.h"
#include "store/playback/Playback.h"
#include "store/playback/TransportModes.h"
#include "store/shell/ShellState.h"

namespace qv {

// The texts are read as UTF-8 wherever they are used. The constructor and escRule recognise the
// Esc rule by its "%1", not by its position, so the entries can be reordered, but one entry at
// most may carry the placeholder: escRule returns the first match and escRule_ holds a single
// label.
const std::array<const char*, 9> SafetyPane::kRules{
    "Cue fire never waits on library scan or waveform decode",
    "MIDI out is async \u2014 audio starts first",
    "MIDI failure never stops audio voices",
    "Esc fades out all audio (default %1s); Shift+Esc and Stop hard-kill",
    "Board Space = stack selected cue or pause (Settings \u2192 Board). Stacks Space = always GO",
    "Fade In / Fade Out pills are sticky modes for fires \u2014 not one-shot transport",
    "MIDI Panic kills notes only, not audio",
    "Device changes stop only that path\u2019s voices",
    "Replacing pads always asks first",
};

SafetyPane::SafetyPane(Playback& playback, ShellState& shell, ViewServices& services, QWidget* parent)
    : QWidget(parent), playback_(playback) {
    auto* column = settingsColumn(this, QStringLiteral("safetyPane"));

    auto* rulesCard = column->add(new SettingsCard("Non-negotiables", "Live event rules baked into the architecture"));
    auto* rules = new QVBoxLayout;
    rules->setSpacing(8);
    for (const char* rule : kRules) {
        const QString text = QString::fromUtf8(rule);
        const bool esc = text.contains(QLatin1String("%1"));
        QWidget* row = safetyRow(esc ? escRule(playback_.modes().fadeOutDefault()) : text);
        // The label is found by its object name inside the row. If that name changes, the pointer
        // stays null and refresh leaves the rule's text as it was built.
        if (esc) escRule_ = row->findChild<QLabel*>(QStringLiteral("safetyRowText"));
        rules->addWidget(row);
    }
    rulesCard->addLayout(rules);

    auto* emergency = column->add(new SettingsCard("Emergency"));
    auto* buttons = new QHBoxLayout;
    stopAll_ = prominentButton("STOP ALL AUDIO", toQColor(QVColor::btnStop));
    stopAll_->setObjectName(QStringLiteral("stopAllAudio"));
    panic_ = new QPushButton("MIDI Panic");
    panic_->setObjectName(QStringLiteral("midiPanic"));
    buttons->addWidget(stopAll_, 0, Qt::AlignVCenter);
    buttons->addWidget(panic_, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    emergency->addLayout(buttons);
    master_ = emergency->add(settingsToggle("MIDI master enabled", QStringLiteral("midiMaster"),
                                            [this](bool on) { playback_.midiLearn().setMidiMasterEnabled(on); }));

    // Neither reference is kept as a member; they live on in this lambda, so the services and the
    // shell state must outlive the pane.
    connect(stopAll_, &QPushButton::clicked, this, [&services, &shell] {
        // The hard stop runs to the end before the footer names where it came from.
        services.perform(ShowCommand::stopAll(false));
        shell.setStatusMessage("Stop All (Settings)");
    });
    // The MIDI service is looked up at the click rather than held from construction.
    connect(panic_, &QPushButton::clicked, this, [this] { playback_.playbackServices().midi->midiPanic(); });
    connect(&playback_.midiLearn(), &MidiLearn::midiEnableFlagsChanged, this, &SafetyPane::refresh);
    connect(&playback_.modes(), &TransportModes::fadeDefaultsChanged, this, &SafetyPane::refresh);
    // This comes last because refresh writes through master_ and panic_, which are null until the
    // cards are built.
    refresh();
}

QString SafetyPane::escRule(double fadeOutSeconds) {
    // Whole seconds without a point, else to the hundredth as the setting is given ("1s", "1.1s", "0.25s").
    const QString seconds = QString::number(std::round(fadeOutSeconds * 100) / 100, 'g', 6);
    for (const char* rule : kRules)
        if (const QString text = QString::fromUtf8(rule); text.contains(QLatin1String("%1"))) return text.arg(seconds);
    return {};
}

// The values are read before the base class handles the event, so the pane does not first appear
// with old ones.
void SafetyPane::showEvent(QShowEvent* event) {
    refresh();
    QWidget::showEvent(event);
}

void SafetyPane::refresh() {
    const bool master = playback_.midiLearn().midiMasterEnabled();
    setQuietly(master_, master);
    panic_->setEnabled(master);
    if (escRule_) escRule_->setText(escRule(playback_.modes().fadeOutDefault()));
}

} // namespace qv
