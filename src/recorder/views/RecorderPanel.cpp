/*
 * Lays out the live input panel: source name, phase and clock on top, the waveform and ladder in a
 * well, the gain row, then the record button with its hint. The constructor creates the widgets,
 * and three sync methods fill them from the recorder's current state. syncPhase() also carries the
 * record button's focus across the busy phases, using a flag and the widget that took the focus
 * over.
 */
#include "recorder/views/RecorderPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "recorder/views/RecorderGainRow.h"
#include "recorder/views/RecorderTexts.h"
#include "recorder/views/RecorderViewKit.h"
#include "recorder/views/RecorderWaveformMonitor.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ThemedWidgets.h"
#include "shell/widgets/LadderMeters.h"

namespace qv::recorderviews {

RecorderPanel::RecorderPanel(recorder::SystemAudioRecorder& recorder, QWidget* parent)
    : QWidget(parent), recorder_(recorder) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(sectionLabel(QStringLiteral("LIVE INPUT")));
    sourceName_ = themed::makeLabel({}, QVFonts::system(11, QFont::DemiBold), tone(QVColor::text), this);
    sourceName_->setObjectName("recorder.sourceName");
    left->addWidget(sourceName_);
    header->addLayout(left);
    header->addStretch(1);
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    phase_ = themed::makeLabel({}, QVFonts::tracked(QVFonts::system(9, kHeavy), 1.1), tone(QVColor::muted), this);
    phase_->setObjectName("recorder.phase");
    phase_->setAlignment(Qt::AlignRight);
    right->addWidget(phase_, 0, Qt::AlignRight);
    clock_ = themed::makeLabel({}, QVFonts::mono(24, QFont::DemiBold), tone(QVColor::text), this);
    clock_->setObjectName("recorder.clock");
    right->addWidget(clock_, 0, Qt::AlignRight);
    header->addLayout(right);
    column->addLayout(header);

    well_ = new RoundedPanel(tone(QVColor::meterWell), tone(QVColor::border, 0.85), 7, this);
    well_->setObjectName("recorder.meterWell");
    auto* wellRow = new QHBoxLayout(well_);
    wellRow->setContentsMargins(9, 9, 9, 9);
    wellRow->setSpacing(10);
    waveform_ = new RecorderWaveformMonitor(well_);
    // The waveform sets the well's height: 188 plus margins of 9 above and below makes 206, and
    // the ladder's 172 fits within it.
    waveform_->setFixedHeight(188);
    waveform_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    wellRow->addWidget(waveform_, 1);
    ladder_ = new InstrumentLadderMeters(20, well_);
    ladder_->setFixedSize(48, 172);
    wellRow->addWidget(ladder_);
    column->addWidget(well_);

    gainRow_ = new RecorderGainRow(recorder_, this);
    column->addWidget(gainRow_);

    auto* transport = new QHBoxLayout;
    transport->setSpacing(10);
    record_ = recordButton(this);
    connect(record_, &QPushButton::clicked, this, &RecorderPanel::recordPressed);
    transport->addWidget(record_);
    hint_ = themed::makeLabel({}, QVFonts::system(10, QFont::Medium), tone(QVColor::muted), this);
    hint_->setObjectName("recorder.hint");
    transport->addWidget(hint_);
    transport->addStretch(1);
    column->addLayout(transport);
    // Takes up spare height, so the rows stay at the top.
    column->addStretch(1);

    // These run last because they write to widgets created above, the gain row included.
    syncPhase();
    syncElapsed();
    syncMeters();
}

void RecorderPanel::syncPhase() {
    const auto& phase = recorder_.phase();
    const bool recording = phase.kind == PhaseKind::recording;
    sourceName_->setText(qs(activeSourceName(recorder_)));
    phase_->setText(qs(phaseText(phase)));
    themed::setLabelColor(phase_, tone(recording ? QVColor::btnStop : QVColor::muted));
    showRecordPhase(record_, recording);
    // Disabling the focused button while a take starts or ends hands the focus to the next control (the
    // gain slider); it comes back with the button, so Space and Return stay on Record and Stop.
    const bool busy = recorder_.isBusy();
    // Read before setEnabled(), since disabling the button moves the focus away. Asking the window
    // also works while it is inactive.
    const bool focused = window()->focusWidget() == record_;
    record_->setEnabled(!busy);
    // For example, preparing disables a focused Record and notes where the focus went; recording
    // then enables it and takes the focus back. A second sync while still busy finds the button
    // unfocused and leaves the note alone. The focus returns only if it is still on the noted
    // widget, so an operator who moved on is not interrupted, and the exchange clears the flag so
    // this is tried once.
    if (busy && focused) {
        refocusRecord_ = true;
        focusHandedTo_ = window()->focusWidget();
    } else if (!busy && std::exchange(refocusRecord_, false) && window()->focusWidget() == focusHandedTo_.data()) {
        record_->setFocus(Qt::OtherFocusReason);
    }
    // Only a running take changes the hint; preparing, finishing and failed show the monitoring
    // text too.
    hint_->setText(recording ? QStringLiteral("Recording post-gain to the selected output folder")
                             : QStringLiteral("Monitoring post-gain · same path as record"));
}

void RecorderPanel::syncElapsed() { clock_->setText(qs(format(recorder_.elapsed()))); }

void RecorderPanel::syncMeters() {
    waveform_->setLevels(recorder_.waveformLevels());
    ladder_->setLevels(recorder_.levelL(), recorder_.levelR(), recorder_.peakL(), recorder_.peakR());
    // The outline and the gain row's badge read the same clip flag in one pass, so they change
    // together.
    well_->setOutline(tone(recorder_.isClipping() ? QVColor::btnStop : QVColor::border, 0.85));
    gainRow_->syncClipping();
}

} // namespace qv::recorderviews
