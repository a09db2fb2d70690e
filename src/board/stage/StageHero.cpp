/*
 * Builds the hero in two layouts, the full row and the collapsed strip, and keeps the one in use
 * up to date. Store signals lead to refresh(), which sets visibility, titles, master level and
 * waveform and then calls frame(). The interface frame clock calls frame() directly, which reads
 * just the running values: counters, play-head and clocks. Nothing is written back to the widgets
 * by the operator's handlers; they call the store, and the readouts are read from there. Only the
 * layout in use is updated, so a switch has to go through refresh().
 */
#include "board/stage/StageHero.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

#include "board/stage/HeroClockCells.h"
#include "engine/views/RealWaveformView.h"
#include "shell/InterfaceFrames.h"
#include "shell/theme/FadeLabel.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/RoundedPanel.h"
#include "shell/theme/TimeText.h"
#include "shell/widgets/LadderMeters.h"
#include "store/clocks/Clocks.h"
#include "store/command/ShowCommand.h"
#include "store/core/LiveSound.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"
#include "store/media/MediaOps.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv {

using board::qs;

namespace {

// Slider steps for full volume: the slider holds whole numbers, so a volume of 0.75 is position
// 750.
constexpr int kMasterScale = 1000;

// The translucent background lets the rounded panel painted by StageHero::paintEvent() show
// through the blocks.
QWidget* plainBox(QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setAttribute(Qt::WA_TranslucentBackground);
    return w;
}

/// The now-playing title: a change of title cross-fades.
FadeLabel* fadeLabel(const QFont& font, QWidget* parent) {
    auto* l = new FadeLabel(parent);
    l->setFont(font);
    l->setAttribute(Qt::WA_TranslucentBackground);
    board::setLabelColor(l, QVChrome::text);
    return l;
}

} // namespace

StageHero::StageHero(Playback& playback, Clocks& clocks, const ViewPrefs& view, const ShowDocument& document,
                     ShellState& shell, MediaOps& media, ViewServices& services, QWidget* parent)
    : QWidget(parent), playback_(playback), clocks_(clocks), view_(view), shell_(shell), media_(media),
      services_(services) {
    setObjectName("StageHero");
    // Qt no longer clears the background, so paintEvent() must cover every pixel, the corners
    // outside the rounded panel included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // ---- Full hero ----
    full_ = plainBox(this);
    auto* row = new QHBoxLayout(full_);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    // This stretch and the one at the end must stay the first and last items of the row: refresh()
    // finds them by index to centre the blocks when the waveform is hidden.
    row->addStretch(0);
    row->addWidget(makeNowBlock(document));
    row->addWidget(makeCueClocks());
    // The only block with a stretch factor, so it takes the width the others leave.
    row->addWidget(makeWaveBlock(), 1);
    row->addWidget(makeMaster());
    row->addStretch(0);
    stack->addWidget(full_);

    // ---- Collapsed strip ----
    stack->addWidget(makeStrip());
    // Matches the initial collapsed_ of false.
    strip_->hide();

    // Comes after all blocks are built, because the connected slots use their widgets without null
    // checks. The refresh that follows fills in the first values.
    follow(document);
    refresh();
}

QWidget* StageHero::makeNowBlock(const ShowDocument& document) {
    nowBlock_ = plainBox(full_);
    auto* nb = new QHBoxLayout(nowBlock_);
    nb->setContentsMargins(0, 0, 0, 0);
    nb->setSpacing(10);
    nowColumn_ = plainBox(nowBlock_);
    nowColumn_->setMinimumWidth(96);
    nowColumn_->setMaximumWidth(132);
    auto* nc = new QVBoxLayout(nowColumn_);
    nc->setContentsMargins(0, 0, 0, 0);
    nc->setSpacing(2);
    nc->addStretch(1);
    nc->addWidget(
        board::makeLabel("NOW", QVFonts::tracked(QVFonts::system(8, QFont::Bold), 1), QVChrome::muted, nowColumn_));
    title_ = fadeLabel(QVFonts::system(12, QFont::DemiBold), nowColumn_);
    nc->addWidget(title_);
    next_ = board::makeLabel("", QVFonts::system(10), QVChrome::muted, nowColumn_);
    // Pad titles are free text; without this QLabel would guess the format and could render a
    // title as rich text.
    next_->setTextFormat(Qt::PlainText);
    nc->addWidget(next_);
    nc->addStretch(1);
    // Ignored width keeps a long title from asking for more room, so the column's fixed width
    // decides.
    for (QLabel* l : {static_cast<QLabel*>(title_), next_})
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nowColumn_->setFixedWidth(120);
    nb->addWidget(nowColumn_);
    gameCell_ = new GameClockCell(clocks_, document, playback_, shell_, nowBlock_);
    nb->addWidget(gameCell_);
    shotCell_ = new ShotClockCell(clocks_, nowBlock_);
    nb->addWidget(shotCell_);
    return nowBlock_;
}

QWidget* StageHero::makeCueClocks() {
    cueClocks_ = plainBox(full_);
    auto* cr = new QHBoxLayout(cueClocks_);
    cr->setContentsMargins(0, 0, 0, 0);
    cr->setSpacing(10);
    const char* names[] = {"TOTAL", "ELAPSED", "REMAIN"};
    const QColor colours[] = {QVChrome::text, QVChrome::warn, QVChrome::danger};
    // The index is shared with frame(), which writes total, elapsed and remaining into counters_
    // 0, 1 and 2; a new order here needs the same order there.
    for (int i = 0; i < 3; ++i) {
        auto* col = new QVBoxLayout;
        col->setSpacing(1);
        col->addStretch(1);
        auto* label = board::makeLabel(names[i], QVFonts::tracked(QVFonts::system(8, QFont::Bold), 0.5),
                                       QVChrome::muted, cueClocks_);
        label->setAlignment(Qt::AlignCenter);
        col->addWidget(label);
        counters_[i] = board::makeLabel("00:00", QVFonts::mono(15, QFont::DemiBold), colours[i], cueClocks_);
        counters_[i]->setAlignment(Qt::AlignCenter);
        col->addWidget(counters_[i]);
        col->addStretch(1);
        cr->addLayout(col);
    }
    return cueClocks_;
}

QWidget* StageHero::makeWaveBlock() {
    waveBlock_ = plainBox(full_);
    auto* wr = new QHBoxLayout(waveBlock_);
    wr->setContentsMargins(0, 0, 0, 0);
    wr->setSpacing(10);
    wave_ = new RealWaveformView(waveBlock_);
    wave_->setFixedHeight(52);
    wave_->setMinimumWidth(60);
    wave_->setColor(QColor(107, 143, 191));
    wave_->setPlayheadColor(QColor(231, 76, 60));
    wave_->setMarkInColor(QColor(43, 182, 115));
    wave_->setMarkOutColor(QColor(224, 82, 82));
    wave_->setContinuous(true);
    // Opens the pad remembered in wavePadId_ by the last refreshWave().
    wave_->setOnDoubleClick([this] { openShownPadStudio(); });
    board::roundAndOutline(wave_, 8, QVChrome::border);
    wr->addWidget(wave_, 1);
    meters_ = new LiveEngineLadderMeters(services_.live(), waveBlock_);
    meters_->setFixedSize(40, 52);
    wr->addWidget(meters_);
    return waveBlock_;
}

QWidget* StageHero::makeMaster() {
    master_ = plainBox(full_);
    auto* mc = new QVBoxLayout(master_);
    mc->setContentsMargins(0, 0, 0, 0);
    mc->setSpacing(2);
    mc->addStretch(1);
    auto* ml =
        board::makeLabel("MASTER", QVFonts::tracked(QVFonts::system(8, QFont::Bold), 0.8), QVChrome::muted, master_);
    ml->setAlignment(Qt::AlignCenter);
    mc->addWidget(ml);
    masterText_ = board::makeLabel("", QVFonts::mono(11, QFont::Bold), QVChrome::accent, master_);
    masterText_->setAlignment(Qt::AlignCenter);
    mc->addWidget(masterText_);
    // A move to 750 sends the command with 0.75. The percent text is not set here: refresh() reads
    // it back from the store's master volume.
    masterSlider_ = new QSlider(Qt::Horizontal, master_);
    masterSlider_->setRange(0, kMasterScale);
    masterSlider_->setFixedWidth(88);
    masterSlider_->setStyleSheet(
        QString("QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }").arg(QVChrome::accent.name()));
    // Refreshes block its signals: this runs for the operator's moves only.
    connect(masterSlider_, &QSlider::valueChanged, this,
            [this](int v) { services_.perform(ShowCommand::masterVolume(float(v) / float(kMasterScale))); });
    mc->addWidget(masterSlider_);
    mc->addStretch(1);
    return master_;
}

QWidget* StageHero::makeStrip() {
    strip_ = plainBox(this);
    auto* sr = new QHBoxLayout(strip_);
    sr->setContentsMargins(12, 6, 12, 6);
    sr->setSpacing(10);
    sr->addWidget(board::makeLabel("NOW", QVFonts::system(9, QFont::Bold), QVChrome::muted, strip_));
    stripTitle_ = fadeLabel(QVFonts::system(12, QFont::DemiBold), strip_);
    sr->addWidget(stripTitle_);
    stripDot_ = board::makeLabel("·", QVFonts::system(12), QVChrome::muted, strip_);
    sr->addWidget(stripDot_);
    // Has no text of its own at first; frame() fills it once the collapsed strip is on screen. Its
    // colour is fixed here, so the zero flash shows in the full hero's cell only.
    stripGame_ = new QVButton(strip_);
    stripGame_->setLabelFont(QVFonts::mono(12, QFont::Bold));
    stripGame_->setLook({gameClockColor()});
    stripGame_->setPadding({0, 0, 0, 0});
    connect(stripGame_, &QVButton::clicked, &clocks_, &Clocks::toggleGameClock);
    sr->addWidget(stripGame_);
    sr->addStretch(1);
    sr->addSpacing(4);
    stripElapsed_ = board::makeLabel("00:00", QVFonts::mono(11, QFont::Medium), QVChrome::warn, strip_);
    sr->addWidget(stripElapsed_);
    sr->addWidget(board::makeLabel("Drag handle below to expand", QVFonts::system(10), QVChrome::muted, strip_));
    return strip_;
}

// Each loop needs signals of one class and signature, as the list deduces a single pointer type.
// Because this object is the receiver, the connections end with it.
void StageHero::follow(const ShowDocument& document) {
    for (auto signal : {&ViewPrefs::viewChromeChanged, &ViewPrefs::layoutDraggingChanged})
        connect(&view_, signal, this, &StageHero::refresh);
    for (auto signal : {&ShowDocument::showOptionsChanged, &ShowDocument::showChanged})
        connect(&document, signal, this, &StageHero::refresh);
    for (auto signal :
         {&Playback::selectedButtonIdChanged, &Playback::playlistIndexChanged, &Playback::playlistActiveChanged})
        connect(&playback_, signal, this, &StageHero::refresh);
    connect(&playback_.nowPlaying(), &NowPlaying::broadcastPeaksChanged, this, &StageHero::refresh);
    for (auto signal : {&TransportModes::flagsChanged, &TransportModes::masterVolumeChanged})
        connect(&playback_.modes(), signal, this, &StageHero::refresh);
    // A second connection on the same signal, made after the one to refresh() above, so Qt runs it
    // second. New peaks then come back through broadcastPeaksChanged, which refreshes again.
    connect(&playback_, &Playback::selectedButtonIdChanged, this,
            [this] { playback_.nowPlaying().refreshBroadcastWaveform(); });
    connect(&services_.live(), &LiveSound::voicesChanged, this, &StageHero::onVoicesChanged);
    connect(&InterfaceFrames::of(services_), &InterfaceFrames::frame, this, &StageHero::frame);
}

// The early return spares a full refresh when the caller sets the same state repeatedly, as during
// a height drag.
void StageHero::setCollapsed(bool collapsed) {
    if (collapsed_ == collapsed) return;
    collapsed_ = collapsed;
    refresh();
}

// Asks for the waveform again each time the hero is shown, so it does not depend on a selection or
// voice change to get one.
void StageHero::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    playback_.nowPlaying().refreshBroadcastWaveform();
}

// The waveform is requested again only when the number of voices differs from the last one seen,
// while titles and readouts are refreshed on every signal.
void StageHero::onVoicesChanged() {
    const std::size_t n = services_.live().voiceCount();
    if (n != voiceCount_) {
        voiceCount_ = n;
        playback_.nowPlaying().refreshBroadcastWaveform();
    }
    refresh();
}

void StageHero::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QVChrome::bg); // the centre stage's ground around the rounded panel
    paintRoundedPanel(p, QRectF(rect()), QVChrome::panel, withAlpha(QVChrome::border, 0.85), 12);
}

// Updates just the layout in use; the hidden one keeps old values until setCollapsed() calls this
// again. Safe to call as often as signals arrive, since it reads everything from the store and
// keeps no history.
void StageHero::refresh() {
    const ViewChrome& vc = view_.viewChrome();
    const bool gameVisible = clocks_.gameClockVisible();
    const bool shotVisible = clocks_.shotClockVisible();
    full_->setVisible(!collapsed_);
    strip_->setVisible(collapsed_);

    const QString nowTitle = qs(playback_.nowPlaying().nowPlayingTitle());
    if (collapsed_) {
        stripTitle_->fadeTo(nowTitle);
        stripDot_->setVisible(gameVisible);
        stripGame_->setVisible(gameVisible);
    } else {
        // The block holds the title column and both clock cells, so it stays as long as one of the
        // three shows. Hiding it with the title alone would take the clocks away too.
        nowBlock_->setVisible(vc.showHeroNowPlaying || gameVisible || shotVisible);
        nowColumn_->setVisible(vc.showHeroNowPlaying);
        gameCell_->setVisible(gameVisible);
        shotCell_->setVisible(shotVisible);
        title_->fadeTo(nowTitle);
        next_->setText("Next  " + qs(playback_.nowPlaying().nextUpTitle()));
        cueClocks_->setVisible(vc.showHeroClocks);
        waveBlock_->setVisible(vc.showHeroWaveform);
        master_->setVisible(vc.showHeroMaster);
        // Without the waveform the row is centred.
        auto* row = static_cast<QHBoxLayout*>(full_->layout());
        // With the waveform both outer stretches are 0 and the waveform fills the row. Without it
        // both are 1 and share the spare width equally, which centres what is left.
        row->setStretch(0, vc.showHeroWaveform ? 0 : 1);
        row->setStretch(row->count() - 1, vc.showHeroWaveform ? 0 : 1);

        char buf[32];
        // Truncates rather than rounds, so 0.756 reads 75% and a level just under full does not
        // read 100%.
        std::snprintf(buf, sizeof buf, "%lld%%",
                      (long long)std::trunc(double(playback_.modes().masterVolume()) * 100.0));
        masterText_->setText(buf);
        // While the operator holds the handle, the store's value must not pull it away from the
        // pointer.
        if (!masterSlider_->isSliderDown()) {
            // The earlier blocking state is put back afterwards rather than simply switched off,
            // so a caller that had already blocked the signals keeps them blocked.
            const bool blocked = masterSlider_->blockSignals(true);
            masterSlider_->setValue(int(std::lround(playback_.modes().masterVolume() * kMasterScale)));
            masterSlider_->blockSignals(blocked);
        }
        const bool dragging = view_.layoutDragging();
        // Cheap mode and the smooth envelope are switched together, and only on a change: a layout
        // drag turns the first on and the second off, and its end reverses both.
        // layoutDraggingChanged brings the call here.
        if (wave_->cheapMode() != dragging) {
            wave_->setCheapMode(dragging);
            wave_->setSmoothEnvelope(!dragging);
        }
        refreshWave();
    }
    // Fills the running values at once, so a switch of layout or a newly shown block does not wait
    // for the next frame.
    frame();
}

// Gathers the complete input of the waveform: peaks, progress and marks. With no pad to show, the
// id and both marks are empty, so a double-click then finds nothing to open. The end mark comes
// from broadcastMarkOut() and not from the pad as the start mark does.
void StageHero::refreshWave() {
    const auto pad = playback_.nowPlaying().broadcastWaveButton();
    wavePadId_ = pad ? std::optional<Uuid>(pad->id) : std::nullopt;
    board::WaveInputs next;
    next.peaks = playback_.nowPlaying().broadcastPeaks();
    next.progress = playback_.nowPlaying().broadcastWaveProgress();
    next.markIn = pad ? std::optional<double>(pad->markIn) : std::nullopt;
    next.markOut = pad ? std::optional<double>(playback_.nowPlaying().broadcastMarkOut()) : std::nullopt;
    board::applyWave(wave_, waveShown_, next);
}

void StageHero::openShownPadStudio() {
    // The pad whose waveform is on screen, not whichever pad is selected.
    if (!wavePadId_) {
        shell_.setStatusMessage("Select a pad with audio first");
        return;
    }
    media_.openWaveformStudio(*wavePadId_);
}

// Runs on every interface frame and at the end of refresh(), so it stays with cheap reads and
// leaves visibility and titles to refresh(). When collapsed it returns before touching the full
// hero's widgets.
void StageHero::frame() {
    if (collapsed_) {
        stripElapsed_->setText(qs(formatTime(playback_.nowPlaying().broadcastElapsed())));
        // isVisible() also needs every parent to be showing, so the text is not updated while the
        // hero is off screen.
        if (stripGame_->isVisible()) {
            const QString t = qs(clocks_.gameClockDisplay());
            if (stripGame_->text() != t) stripGame_->setText(t);
        }
        return;
    }
    const ViewChrome& vc = view_.viewChrome();
    if (vc.showHeroClocks) {
        counters_[0]->setText(qs(formatTime(playback_.nowPlaying().broadcastTotal())));
        counters_[1]->setText(qs(formatTime(playback_.nowPlaying().broadcastElapsed())));
        counters_[2]->setText(qs(formatTime(playback_.nowPlaying().broadcastRemaining())));
    }
    if (vc.showHeroWaveform) {
        // Starts from the inputs already shown and changes the progress only, so peaks and marks
        // are not fetched on each frame.
        board::WaveInputs next = waveShown_;
        next.progress = playback_.nowPlaying().broadcastWaveProgress();
        board::applyWave(wave_, waveShown_, next);
    }
    // isVisibleTo(this) leaves out whether the hero itself is on screen, so the constructor's
    // refresh already fills the cells. It is false when the cell or a block around it is hidden,
    // which saves the work.
    if (gameCell_->isVisibleTo(this)) gameCell_->refresh();
    if (shotCell_->isVisibleTo(this)) shotCell_->refresh();
}

} // namespace qv
