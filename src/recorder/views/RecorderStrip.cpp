/*
 * Lays the recorder's controls out in a single row and paints the rounded card behind them.
 * Nothing here starts, stops or closes anything: the three buttons only emit signals. The sync
 * methods pull the phase, elapsed time and levels from the recorder, and each updates its own
 * widgets, so frequent meter updates need not touch the rest. The constructor runs them once, but
 * the status line stays empty until showStatus() is called.
 */
#include "recorder/views/RecorderStrip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "recorder/views/RecorderTexts.h"
#include "recorder/views/RecorderViewKit.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/ElidedLabel.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ThemedWidgets.h"
#include "shell/widgets/LadderMeters.h"

namespace qv::recorderviews {

RecorderStrip::RecorderStrip(recorder::SystemAudioRecorder& recorder, QWidget* parent)
    : QWidget(parent), recorder_(recorder) {
    setObjectName("recorder.strip");
    setMinimumWidth(kMinimum.width());
    setFixedHeight(kMinimum.height());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 8, 4);
    row->setSpacing(10);
    auto* mark = new QLabel(this);
    mark->setPixmap(ShellIcons::pixmap("waveform.badge.mic", tone(QVColor::accent), 16, QFont::Normal,
                                       devicePixelRatioF()));
    mark->setToolTip(QString::fromUtf8(kSourceLabel));
    row->addWidget(mark);
    record_ = qv::recorderviews::recordButton(this);
    record_->setObjectName("recorder.strip.record");
    connect(record_, &QPushButton::clicked, this, &RecorderStrip::recordPressed);
    row->addWidget(record_);
    clock_ = themed::makeLabel({}, QVFonts::mono(16, QFont::DemiBold), tone(QVColor::text), this);
    clock_->setObjectName("recorder.strip.clock");
    row->addWidget(clock_);
    meters_ = new InstrumentLadderMeters(10, this);
    meters_->setFixedSize(22, 32);
    row->addWidget(meters_);
    status_ = new ElidedLabel(this);
    status_->setObjectName("recorder.strip.status");
    status_->setFont(QVFonts::system(11, QFont::DemiBold));
    // The only stretching item in the row: the status text takes all spare width, which keeps the
    // last two buttons at the right end.
    row->addWidget(status_, 1);
    full_ = borderedButton(QStringLiteral("Full Window"), true, this);
    full_->setObjectName("recorder.strip.full");
    full_->setToolTip(QStringLiteral("The whole recorder: source, gain, output folder and takes"));
    connect(full_, &QPushButton::clicked, this, &RecorderStrip::fullPressed);
    row->addWidget(full_);
    close_ = borderedButton(QStringLiteral("Close"), true, this);
    close_->setObjectName("recorder.strip.close");
    connect(close_, &QPushButton::clicked, this, &RecorderStrip::closePressed);
    row->addWidget(close_);
    syncPhase();
    syncElapsed();
    syncMeters();
}

// Only the recording phase gives the button its recording look; while a take starts or ends it
// shows the other one. Closing is held back for as long as the recorder is busy.
void RecorderStrip::syncPhase() {
    // The button stays enabled (and keeps the focus, so Space stops the take): the window refuses a
    // press while a take starts or ends.
    showRecordPhase(record_, recorder_.phase().kind == PhaseKind::recording);
    close_->setEnabled(!recorder_.isBusy());
}

void RecorderStrip::syncElapsed() { clock_->setText(qs(format(recorder_.elapsed()))); }

void RecorderStrip::syncMeters() {
    meters_->setLevels(recorder_.levelL(), recorder_.levelR(), recorder_.peakL(), recorder_.peakR());
}

// The text and the alert colour both come from the recorder's present state, so call this again
// when that state changes, even if localStatus is the same.
void RecorderStrip::showStatus(const std::string& localStatus) {
    status_->setFullText(qs(statusText(recorder_, localStatus)));
    themed::setLabelColor(status_, tone(statusIsAlert(recorder_) ? QVColor::btnStop : QVColor::muted));
}

void RecorderStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset puts the centre of the one-pixel border on pixel centres. At 460 by 44
    // the path runs from 0.5 to 459.5 across, so the line stays sharp on its straight edges and is
    // not clipped.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.fillPath(card, tone(QVColor::panelElevated));
    p.setPen(QPen(tone(QVColor::border), 1));
    p.drawPath(card);
}

} // namespace qv::recorderviews
