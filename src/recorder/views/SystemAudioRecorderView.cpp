/*
 * Assembles the recorder window and carries the operator's actions to the recorder, which the view
 * owns and its panels use by reference. The recorder's signals come back to slots here or straight
 * to the panels, which then read its state anew. Starting and stopping may finish after the call
 * returns, so pending_ remembers what was asked and settlePending() reports the outcome once the
 * phase shows it. Closing follows the same path: during a take, close() stops it first, and
 * onPhaseChanged() closes the window when the take is over. Monitoring requests go through
 * monitoring_, with monitoringForced_ carrying their kind to startMonitoring().
 */
#include "recorder/views/SystemAudioRecorderView.h"

#include <QPointer>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include "recorder/views/RecorderPanel.h"
#include "recorder/views/RecorderSourcePanel.h"
#include "recorder/views/RecorderStrip.h"
#include "recorder/views/RecorderTakesPanels.h"
#include "recorder/views/RecorderTexts.h"
#include "recorder/views/RecorderViewKit.h"
#include "shell/ShowKeymap.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/ElidedLabel.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ThemedWidgets.h"
#include "shell/widgets/ColorDot.h"
#include "store/core/StorePrompter.h"
#include "store/core/ViewServices.h"
#include "store/edits/ShowEditing.h"
#include "store/shell/ShellState.h"

namespace qv::recorderviews {

using recorder::SystemAudioRecorder;

namespace {

// Height of the two halves only. With the rule of 1 and the status row of 34 below them, the card
// comes to 385.
constexpr int kDeckHeight = 350;
constexpr int kSourceColumn = 320;
constexpr int kStatusHeight = 34;

/// A one-point rule between the deck's parts.
class DeckRule final : public QWidget {
public:
    explicit DeckRule(Qt::Orientation o, QWidget* parent) : QWidget(parent) {
        if (o == Qt::Vertical)
            setFixedWidth(1);
        else
            setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), tone(QVColor::border, 0.72)); }
};

/// The deck's rounded card; the status row's band is drawn here so it keeps to the rounded corners.
class DeckCard final : public QWidget {
public:
    using QWidget::QWidget;
    // Not owned. It must be a direct child of the card, since its geometry() is used as a
    // rectangle in the card's own coordinates; while null, no band is painted.
    QWidget* band = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        // The meters repaint the card many times a second: its paths follow only its and the band's geometry.
        const QRect bandRect = band ? band->geometry() : QRect();
        if (rect() != cardRect_ || bandRect != bandRect_) {
            cardRect_ = rect();
            bandRect_ = bandRect;
            card_ = QPainterPath();
            // Drawn in by half a point so the outline, one point wide and centred on the path,
            // stays inside the widget.
            card_.addRoundedRect(QRectF(cardRect_).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
            QPainterPath strip;
            strip.addRect(QRectF(bandRect_));
            // Intersecting with the card trims the band's lower corners to the rounding. It is the
            // costly step, which is why the result is kept between repaints.
            bandPath_ = band ? card_.intersected(strip) : QPainterPath();
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(card_, tone(QVColor::panelElevated));
        if (band) p.fillPath(bandPath_, tone(QVColor::meterWell, 0.38));
        p.setPen(QPen(tone(QVColor::border), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(card_);
    }

private:
    QRect cardRect_, bandRect_;
    QPainterPath card_, bandPath_;
};

QLabel* symbolLabel(const char* symbol, const QColor& c, double size, QWidget* parent) {
    auto* l = new QLabel(parent);
    // The pixmap is rendered once, at the parent's pixel ratio of that moment, so the parent has
    // to be passed for a sharp symbol on a dense screen.
    l->setPixmap(ShellIcons::pixmap(symbol, c, size, QFont::Normal, parent ? parent->devicePixelRatioF() : 1.0));
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

} // namespace

/// The status row along the deck's bottom: the dot and text in the status colour, the source status.
class RecorderStatusRow final : public QWidget {
public:
    explicit RecorderStatusRow(QWidget* parent) : QWidget(parent) {
        setFixedHeight(kStatusHeight);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 0, 16, 0);
        row->setSpacing(8);
        dot_ = new ColorDot(6, this);
        row->addWidget(dot_);
        // One line each, cut with "…" where the row is short and whole in the tooltip and on a click: a long
        // error never widens the window.
        text_ = new ElidedLabel(this);
        text_->setFont(QVFonts::system(11, QFont::DemiBold));
        themed::setLabelColor(text_, tone(QVColor::muted));
        text_->setObjectName("recorder.status");
        row->addWidget(text_, 1);
        source_ = new ElidedLabel(this);
        source_->setFont(QVFonts::system(10, QFont::Medium));
        themed::setLabelColor(source_, tone(QVColor::muted));
        source_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        source_->setObjectName("recorder.sourceStatus");
        // The status in front has the room first: the source's own line never takes more than a third.
        source_->setMaximumWidth(SystemAudioRecorderView::kFrame.width() / 3);
        row->addWidget(source_);
    }
    // Hides QWidget::show() for callers holding a RecorderStatusRow, who would need the qualified
    // name to reach it. The alert colour goes to the dot and the main text together, while the
    // source's line stays muted.
    void show(const SystemAudioRecorder& recorder, const std::string& localStatus) {
        const QColor c = tone(statusIsAlert(recorder) ? QVColor::btnStop : QVColor::muted);
        dot_->setColor(c);
        text_->setFullText(qs(statusText(recorder, localStatus)));
        themed::setLabelColor(text_, c);
        source_->setFullText(qs(recorder.sourceStatus()));
    }

private:
    ColorDot* dot_;
    ElidedLabel* text_;
    ElidedLabel* source_;
};

SystemAudioRecorderView::SystemAudioRecorderView(std::unique_ptr<SystemAudioRecorder> recorder, ShowEditing& editing,
                                                 ShellState& shell, ViewServices& services, QWidget* parent)
    : QWidget(parent), recorder_(std::move(recorder)), editing_(editing), shell_(shell),
      services_(services), localStatus_(kOpeningStatus) {
    setObjectName("recorder.window");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tone(QVColor::appBg));
    pal.setColor(QPalette::WindowText, tone(QVColor::text));
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The full form and the strip share the outer layout, and setCompact() shows one of them at a
    // time. A hidden widget takes no room there.
    whole_ = new QWidget(this);
    outer->addWidget(whole_, 1);
    auto* column = new QVBoxLayout(whole_);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    // header(), and recordingDeck() further down, also fill in close_, sourcePanel_,
    // recorderPanel_ and statusRow_. Both must have run before the connections and the first
    // onPhaseChanged(), which use those pointers.
    column->addWidget(header());
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("recorder.scroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(14);
    rows->addWidget(recordingDeck(body));
    folderPanel_ = new RecorderOutputFolderPanel(*recorder_, body);
    rows->addWidget(folderPanel_);
    takesPanel_ = new RecorderTakesPanel(*recorder_, body);
    rows->addWidget(takesPanel_);
    rows->addWidget(footerNotice(body));
    rows->addStretch(1);
    // The scroll area takes ownership of body here, and with it of every panel placed on it.
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    strip_ = new RecorderStrip(*recorder_, this);
    strip_->hide();
    outer->addWidget(strip_);

    SystemAudioRecorder& r = *recorder_;
    connect(&r, &SystemAudioRecorder::phaseChanged, this, &SystemAudioRecorderView::onPhaseChanged);
    connect(&r, &SystemAudioRecorder::selectionChanged, this, &SystemAudioRecorderView::onSelectionChanged);
    // The loop works only for signals of one signature, since the braced list needs a single
    // pointer type; a signal with other parameters needs its own connect().
    for (auto signal : {&SystemAudioRecorder::sourcesChanged, &SystemAudioRecorder::sourceModeChanged,
                        &SystemAudioRecorder::recordingFormatChanged}) {
        connect(&r, signal, this, [this] {
            sourcePanel_->sync();
            recorderPanel_->syncPhase();
        });
    }
    connect(&r, &SystemAudioRecorder::metersChanged, recorderPanel_, &RecorderPanel::syncMeters);
    connect(&r, &SystemAudioRecorder::elapsedChanged, recorderPanel_, &RecorderPanel::syncElapsed);
    connect(&r, &SystemAudioRecorder::metersChanged, strip_, &RecorderStrip::syncMeters);
    connect(&r, &SystemAudioRecorder::elapsedChanged, strip_, &RecorderStrip::syncElapsed);
    connect(strip_, &RecorderStrip::recordPressed, this, &SystemAudioRecorderView::toggleRecording);
    connect(strip_, &RecorderStrip::closePressed, this, &SystemAudioRecorderView::close);
    // Where formAsked_ is set, the change of form is left to whoever set it and the view does not
    // switch by itself. Otherwise it returns to the full form here.
    connect(strip_, &RecorderStrip::fullPressed, this, [this] {
        if (formAsked_)
            formAsked_(false);
        else
            setCompact(false);
    });
    connect(&r, &SystemAudioRecorder::inputGainChanged, this, [this] { recorderPanel_->gainRow().syncGain(); });
    // A loss changes the wording of the status and can change its colour, so it refreshes the same
    // row as the source's own status.
    for (auto signal : {&SystemAudioRecorder::sourceStatusChanged, &SystemAudioRecorder::lostFramesChanged})
        connect(&r, signal, this, [this] { showStatus(); });
    connect(&r, &SystemAudioRecorder::outputFolderChanged, folderPanel_, &RecorderOutputFolderPanel::sync);
    connect(&r, &SystemAudioRecorder::takesChanged, takesPanel_, &RecorderTakesPanel::syncTakes);
    connect(&r, &SystemAudioRecorder::auditionChanged, takesPanel_, &RecorderTakesPanel::syncAudition);

    connect(sourcePanel_, &RecorderSourcePanel::refreshRequested, this, &SystemAudioRecorderView::refreshSequence);
    connect(sourcePanel_, &RecorderSourcePanel::sourceModeChosen, this, &SystemAudioRecorderView::applySourceMode);
    connect(recorderPanel_, &RecorderPanel::recordPressed, this, &SystemAudioRecorderView::toggleRecording);
    connect(folderPanel_, &RecorderOutputFolderPanel::choosePressed, this,
            &SystemAudioRecorderView::chooseOutputFolder);
    connect(folderPanel_, &RecorderOutputFolderPanel::showPressed, this,
            [this] { services_.prompter().reveal(recorder_->outputFolderURL()); });
    connect(takesPanel_, &RecorderTakesPanel::auditionPressed, this,
            [this](const RecordedTake& take) { recorder_->toggleAudition(take); });
    connect(takesPanel_, &RecorderTakesPanel::boardPressed, this, &SystemAudioRecorderView::addToBoard);
    connect(takesPanel_, &RecorderTakesPanel::stackPressed, this, &SystemAudioRecorderView::addToStack);
    connect(takesPanel_, &RecorderTakesPanel::revealPressed, this,
            [this](const RecordedTake& take) { services_.prompter().reveal(take.url); });

    // The selection to compare with from now on: without it, the first selectionChanged would
    // count the present application or device as newly picked and ask for its monitoring again.
    lastSourceID_ = r.selectedSourceID();
    lastDeviceID_ = r.selectedDeviceID();
    // setCompact() returns early when the form is unchanged, so the flag starts at the opposite
    // value to make the first call set visibility and sizes.
    compact_ = true; // formed below
    setCompact(false);
    // Brings texts, buttons and locks to the recorder's present state, since no signal has arrived
    // yet.
    onPhaseChanged();
}

// Sets the limits along with the form. The strip has a fixed height and may be widened freely; the
// full form has a fixed width, and its height ranges from kMinimumHeight to that of kFrame.
void SystemAudioRecorderView::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    whole_->setVisible(!compact);
    strip_->setVisible(compact);
    if (compact) {
        setMinimumSize(RecorderStrip::kMinimum);
        setMaximumSize(QWIDGETSIZE_MAX, RecorderStrip::kMinimum.height());
    } else {
        // Its design size where the screen has room; on a shorter screen the part under the header (and
        // its Close) scrolls.
        setMinimumSize(kFrame.width(), kMinimumHeight);
        setMaximumSize(kFrame.width(), kFrame.height());
        resize(kFrame);
    }
}

QSize SystemAudioRecorderView::compactMinimum() const { return RecorderStrip::kMinimum; }

// Both forms are updated, the hidden one too, so switching between them never shows an old status.
void SystemAudioRecorderView::showStatus() {
    statusRow_->show(*recorder_, localStatus_);
    strip_->showStatus(localStatus_);
}

SystemAudioRecorderView::~SystemAudioRecorderView() {
    // A window taken away during a take (the program quits) finalizes it: shutdown() waits a moment for
    // its file and otherwise leaves it to the writer, so the recorder can go with the window. What it
    // announces meanwhile reaches no part of the window, which is being taken apart.
    recorder_->disconnect();
    // Must run while the recorder is still whole and after its signals are cut, because the phases
    // it passes through would otherwise call onPhaseChanged() on a view being destroyed.
    recorder_->shutdown();
    // The panels still exist at this point and keep their references; QWidget's destructor deletes
    // them later. Their destructors therefore must not touch the recorder.
    recorder_.reset();
}

QWidget* SystemAudioRecorderView::header() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    titleLine->addWidget(symbolLabel("waveform.badge.mic", tone(QVColor::accent), 18, bar));
    titleLine->addWidget(themed::makeLabel(QStringLiteral("AUDIO RECORDER"),
                                           QVFonts::tracked(QVFonts::system(18, kHeavy), 0.6), tone(QVColor::text),
                                           bar));
    titleLine->addStretch(1);
    titles->addLayout(titleLine);
    titles->addWidget(themed::makeLabel(QStringLiteral("Audio-only capture · independent of Quorvales live playback"),
                                        QVFonts::system(11, QFont::Medium), tone(QVColor::muted), bar));
    row->addLayout(titles);
    row->addStretch(1);
    close_ = borderedButton(QStringLiteral("Close"), false, bar);
    close_->setObjectName("recorder.close");
    close_->setToolTip(QStringLiteral("Close (Esc)"));
    connect(close_, &QPushButton::clicked, this, &SystemAudioRecorderView::close);
    row->addWidget(close_, 0, Qt::AlignVCenter);
    return bar;
}

QWidget* SystemAudioRecorderView::recordingDeck(QWidget* parent) {
    auto* deck = new DeckCard(parent);
    deck->setObjectName("recorder.deck");
    auto* column = new QVBoxLayout(deck);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new QWidget(deck);
    top->setFixedHeight(kDeckHeight);
    auto* halves = new QHBoxLayout(top);
    halves->setContentsMargins(0, 0, 0, 0);
    halves->setSpacing(0);
    sourcePanel_ = new RecorderSourcePanel(*recorder_, top);
    sourcePanel_->setFixedWidth(kSourceColumn);
    halves->addWidget(sourcePanel_);
    halves->addWidget(new DeckRule(Qt::Vertical, top));
    recorderPanel_ = new RecorderPanel(*recorder_, top);
    halves->addWidget(recorderPanel_, 1);
    column->addWidget(top);
    column->addWidget(new DeckRule(Qt::Horizontal, deck));
    statusRow_ = new RecorderStatusRow(deck);
    // DeckCard paints the band behind this row, so the row draws no background of its own and only
    // lends its geometry.
    deck->band = statusRow_;
    column->addWidget(statusRow_);
    return deck;
}

QWidget* SystemAudioRecorderView::footerNotice(QWidget* parent) {
    auto* notice = new QWidget(parent);
    auto* column = new QVBoxLayout(notice);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);
    const QFont font = QVFonts::system(10, QFont::Medium);
    const QColor muted = tone(QVColor::muted);
    const auto line = [&](const char* symbol, const QString& text, Qt::Alignment align) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(symbolLabel(symbol, muted, 12, notice), 0, align);
        QLabel* label = themed::makeLabel(text, font, muted, notice);
        label->setWordWrap(true);
        // The label takes the stretch and wraps, so a long notice grows downwards and the symbol
        // keeps its place beside it.
        row->addWidget(label, 1, align);
        column->addLayout(row);
    };
    line("checkmark.shield",
         QStringLiteral("Capture is your responsibility. Record only sources you own or are cleared to use. Quorvales "
                        "does not grant rights to system, app, or input audio — see Settings → Legal."),
         Qt::AlignTop);
    line("power", QStringLiteral("Closing finalizes an active take, saves it, and releases every recorder resource."),
         Qt::AlignVCenter);
    return notice;
}

// Does nothing while the recorder is busy. During a recording it only starts the end of the take,
// and onPhaseChanged() calls it again later, when it gets through to the window.
void SystemAudioRecorderView::close() {
    if (recorder_->isBusy()) return;
    if (recorder_->phase().kind == PhaseKind::recording) {
        // The take is finished first, in view, and the window goes once it is.
        closeAfterTake_ = true;
        // The flag above must already be set: the recorder may announce the new phase from inside
        // this call, and onPhaseChanged() looks for it then.
        toggleRecording();
        return;
    }
    // A dialog is rejected so that it ends with a result. In the other branch window() is a plain
    // QWidget pointer and QWidget::close() is not virtual, so the call does not come back into
    // this method.
    if (auto* dialog = qobject_cast<QDialog*>(window()); dialog && dialog != static_cast<QWidget*>(this))
        dialog->reject();
    else
        window()->close();
}

void SystemAudioRecorderView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The steps below run once, at the first showing: by then the view sits in its final window,
    // and a later hide and show must not install them or open the monitor again.
    if (opened_) return;
    opened_ = true;
    // Escape and the window's own close obey the Close button: refused while a take starts or finalizes,
    // and during a take they finish it before the window goes.
    if (window() != this) window()->installEventFilter(this);
    // Beside the board the show keyboard works from here too, but Return and Space are this window's, and
    // so are the arrows in the takes' list.
    window()->setProperty(ShowKeymap::kKeepsReturnAndSpaceProperty, true);
    refreshSequence();
}

// Catches Escape and the close request before the host window acts on them, and only while a take
// is active. Once the take is over both pass through, so the close requested by onPhaseChanged()
// is not caught again.
bool SystemAudioRecorderView::eventFilter(QObject* watched, QEvent* e) {
    if (watched == window() && recorder_->isTakeActive()) {
        const bool escape = e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape;
        if (e->type() == QEvent::Close || escape) {
            // Qt keeps a window open when its close event is ignored; returning true alone would
            // stop the handler but leave the event accepted.
            e->ignore();
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// The sources come first, so that monitoring opens on a selection that belongs to the new list. If
// the refresh moves the selection, onSelectionChanged() adds a request of its own.
void SystemAudioRecorderView::refreshSequence() {
    recorder_->refreshSources();
    requestMonitoring();
}

void SystemAudioRecorderView::requestMonitoring(bool forced) {
    // A forced request stays in force until startMonitoring() takes it, so an unforced one
    // arriving in between cannot weaken it.
    monitoringForced_ = monitoringForced_ || forced;
    monitoring_.request();
}

void SystemAudioRecorderView::startMonitoring() {
    // The flag is cleared before the recorder is called, so a forced request raised during that
    // call is kept for the next run.
    if (std::exchange(monitoringForced_, false))
        recorder_->prepareMonitoring();
    else
        recorder_->monitorSelection();
}

// Switches the mode first and then makes the selection fit it, so a selectionChanged raised below
// is already judged by the new mode.
void SystemAudioRecorderView::applySourceMode(SourceMode mode) {
    recorder_->setSourceMode(mode);
    switch (mode) {
    case SourceMode::system: recorder_->setSelectedSourceID(std::string(recorder::kSystemSourceID)); break;
    case SourceMode::application: {
        const auto apps = applicationSources(*recorder_);
        const bool listed =
            std::any_of(apps.begin(), apps.end(), [&](const auto& s) { return s.id == recorder_->selectedSourceID(); });
        // A selected application that is still listed is kept. Otherwise the first one listed is
        // taken, and with no application the ID is emptied, so toggleRecording() asks for one to
        // be opened.
        if (!listed) recorder_->setSelectedSourceID(apps.empty() ? std::string() : apps.front().id);
        break;
    }
    case SourceMode::device: recorder_->refreshInputDevices(); break;
    }
    // Asked for in every mode, because the switch alone needs a new monitor even where the
    // selected ID did not change and onSelectionChanged() had nothing to report.
    requestMonitoring();
}

void SystemAudioRecorderView::onSelectionChanged() {
    const SystemAudioRecorder& r = *recorder_;
    // A new application or device is monitored at once, whatever changed it (the operator, a refresh, an
    // application that quit); where the recorder already moved its monitor there, it is not opened again.
    const bool picked = (r.sourceMode() == SourceMode::application && r.selectedSourceID() != lastSourceID_) ||
                        (r.sourceMode() == SourceMode::device && r.selectedDeviceID() != lastDeviceID_);
    // Remembered even when the change does not count in the present mode. A device that changes in
    // application mode is thus not taken for a new pick later; switching to device mode asks for
    // monitoring anyway.
    lastSourceID_ = r.selectedSourceID();
    lastDeviceID_ = r.selectedDeviceID();
    sourcePanel_->sync();
    recorderPanel_->syncPhase();
    if (picked) requestMonitoring(false);
}

void SystemAudioRecorderView::onPhaseChanged() {
    // Comes first, since it may replace localStatus_, which showStatus() and the message for the
    // main window read further down.
    settlePending();
    sourcePanel_->sync();
    recorderPanel_->syncPhase();
    strip_->syncPhase();
    folderPanel_->sync();
    showStatus();
    close_->setEnabled(!recorder_->isBusy());
    // Waits through the finishing phase as long as the take counts as active. For a take finalized
    // without loss, settlePending() has by now set the local status, so the main window reads
    // "Audio Recorder · Take finalized".
    if (closeAfterTake_ && !recorder_->isTakeActive()) {
        // The window goes; how its take ended stays on the main window's status line.
        closeAfterTake_ = false;
        shell_.setStatusMessage(std::string(kSourceLabel) + " · " + statusText(*recorder_, localStatus_));
        // Deferred to a later turn of the event loop, because closing may destroy this view and
        // its recorder while the recorder is still emitting the signal that led here. With this as
        // context, the call is dropped if the view goes first.
        QTimer::singleShot(0, this, &SystemAudioRecorderView::close);
    }
}

// The text is stored in any phase but shown only while the recorder is idle or ready; in the
// others statusText() prefers the phase's own words, and this one appears afterwards.
void SystemAudioRecorderView::setLocalStatus(std::string status) {
    localStatus_ = std::move(status);
    showStatus();
}

// Reports the outcome of a start or stop once. It runs from onPhaseChanged() and from
// toggleRecording(), in either order: whichever sees the outcome first resets pending_, and the
// other returns at once.
void SystemAudioRecorderView::settlePending() {
    const auto& phase = recorder_->phase();
    switch (pending_) {
    case Pending::none: return;
    case Pending::start:
        // Until the take runs or fails; the recorder may reach preparing a turn after start() returned.
        if (phase.kind != PhaseKind::recording && phase.kind != PhaseKind::failed) return;
        pending_ = Pending::none;
        // Kept as the local status too, so the reason can still be read after the recorder leaves
        // the failed phase.
        if (phase.kind == PhaseKind::failed) setLocalStatus(phase.message);
        return;
    case Pending::stop:
        // Finishing is not yet an outcome: the file and the final loss are reported only when the
        // recorder has left both phases.
        if (phase.kind == PhaseKind::recording || phase.kind == PhaseKind::finishing) return;
        pending_ = Pending::none;
        setLocalStatus(takeEndText(*recorder_));
        return;
    }
}

void SystemAudioRecorderView::toggleRecording() {
    SystemAudioRecorder& r = *recorder_;
    // A copy, not a reference, as it is compared with the phase after the call below has changed
    // it.
    const SystemAudioRecorder::Phase before = r.phase();
    if (r.phase().kind == PhaseKind::recording) {
        // Set before stop(), which may change the phase before it returns; the slot would
        // otherwise find nothing pending and the end of the take would go unreported.
        pending_ = Pending::stop;
        r.stop(true);
        // What the recorder already was says nothing of this stop; only a change does.
        if (r.phase() != before) settlePending();
        return;
    }
    // A press while a take starts or finalizes is dropped, so no second start can overlap it.
    if (r.isBusy()) return;
    // Both checks stop here with an instruction in the status row, before the recorder is touched.
    // The system mode needs none, as its source does not depend on a list.
    if (r.sourceMode() == SourceMode::application && applicationSources(r).empty()) {
        setLocalStatus("Choose an open application before recording");
        return;
    }
    if (r.sourceMode() == SourceMode::device && !selectedDevice(r)) {
        setLocalStatus(recorder::kNoInputMessage);
        return;
    }
    // Written before start(), so that a failure reported from inside that call replaces this text
    // instead of being overwritten by it.
    setLocalStatus("Arming " + activeSourceName(r) + "…");
    pending_ = Pending::start;
    r.start(safeTitle(sourcePanel_->title()));
    // After an earlier failure the phase may still read failed when start() returns. Settling then
    // would present the old error as the outcome of this take, so only a phase that differs from
    // the one before the press is settled here; later changes arrive through onPhaseChanged().
    if (r.phase() != before) settlePending();
}

void SystemAudioRecorderView::addToBoard(const RecordedTake& take) {
    editing_.importRenderedAudioToBoard(take.url, takeName(take), kSourceLabel);
    // Repeats the line the main window's status holds right after the import, so the result can be
    // read in this window as well. addToStack() does the same.
    setLocalStatus(shell_.statusMessage());
}

void SystemAudioRecorderView::addToStack(const RecordedTake& take) {
    editing_.importRenderedAudioToStack(take.url, takeName(take), kSourceLabel);
    setLocalStatus(shell_.statusMessage());
}

void SystemAudioRecorderView::chooseOutputFolder() {
    // The button is locked during a take as well, but the test here also covers calls that do not
    // come from it.
    if (recorder_->isTakeActive()) return;
    StoreFilePanel panel;
    panel.title = "Choose where Quorvales Recorder saves every take";
    panel.directory = recorder_->outputFolderURL();
    panel.foldersOnly = true;
    panel.prompt = "Choose";
    const QPointer<SystemAudioRecorderView> alive(this); // the panel waits in an event loop of its own
    const auto folder = services_.prompter().openFile(panel);
    // While the panel was open the view may have been destroyed or a take begun, so everything is
    // checked again. The pointer has to be tested first, since recorder_ is a member of the view;
    // a cancelled panel or an empty path leaves the folder as it was.
    if (!alive || !folder || folder->empty() || recorder_->isTakeActive()) return;
    recorder_->setOutputFolder(*folder);
    setLocalStatus("Output folder updated");
}

} // namespace qv::recorderviews
