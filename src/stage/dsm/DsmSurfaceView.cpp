/*
 * Builds the whole scene anew at each paint from the store, the live callback and the view's few
 * own values, then hands it to the painter. Store signals, setters and timers change at most a
 * small field and ask for an update, so no scene can go stale between paints. The two repeating
 * timers are started on show and dropped on hide.
 */
#include "stage/dsm/DsmSurfaceView.h"

#include <QLocale>
#include <QPainter>

#include "model/ShowOptions.h"
#include "shell/widgets/FilePictures.h"
#include "stage/dsm/DsmScenePainter.h"
#include "store/clocks/Clocks.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {

// The sources are held as references, so the store has to outlive the view.
DsmSurfaceView::DsmSurfaceView(DsmSurfaceSources sources, bool preview, QWidget* parent)
    : QWidget(parent), sources_(sources), preview_(preview), now_([] { return QTime::currentTime(); }),
      pictures_(FilePictures::of(sources.shell)) {
    // Qt then does not erase the background first, so each paint has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(preview ? QSize(320, 180) : QSize(640, 400));
    const auto redraw = [this] { update(); };
    // The clock ticks arrive as surface refreshes; the texts follow the show, the stacks and the selection.
    connect(&sources_.clocks, &Clocks::surfacesRefreshRequested, this, redraw);
    connect(&sources_.clocks, &Clocks::clockZeroFlashChanged, this, redraw);
    connect(&sources_.document, &ShowDocument::showOptionsChanged, this, redraw);
    connect(&sources_.document, &ShowDocument::showChanged, this, redraw);
    connect(&sources_.playback, &Playback::selectedButtonIdChanged, this, redraw);
    connect(&sources_.playback, &Playback::audiblyPlayingButtonIdsChanged, this, redraw);
    connect(&sources_.stacks, &CueStacks::activeStackIdChanged, this, redraw);
    connect(&sources_.stacks, &CueStacks::stackPlayheadChanged, this, redraw);
    connect(&sources_.view, &ViewPrefs::workspaceModeChanged, this, redraw);
    // The idle image is drawn when its read arrives, never waited for in a paint.
    connect(&pictures_, &FilePictures::changed, this, redraw);
}

DsmSurfaceView::~DsmSurfaceView() = default;

// The source is called at each paint and at each flash tick, so it should be cheap and stay valid
// as long as the view.
void DsmSurfaceView::setLiveSource(std::function<DsmLiveValues()> source) {
    live_ = std::move(source);
    update();
}

void DsmSurfaceView::setVideoSource(std::function<DsmVideoPicture()> source) {
    video_ = std::move(source);
    update();
}

void DsmSurfaceView::setPreviewDraft(const QString& draft) {
    if (draft == previewDraft_) return;
    previewDraft_ = draft;
    update();
}

void DsmSurfaceView::setScale(double scale) {
    // Zero is kept for "fitted to the view", so a scale that is not above 0 is stored as 1.
    scale_ = scale > 0 ? scale : 1;
    update();
}

// `now` must be callable: it is called without a check, unlike the live and video sources.
void DsmSurfaceView::setTimeOfDaySource(std::function<QTime()> now) {
    now_ = std::move(now);
    update();
}

void DsmSurfaceView::refresh() { update(); }

DsmSceneInput DsmSurfaceView::sceneInput() {
    DsmSceneInput in = dsmSceneInput(sources_.document, sources_.clocks, live_ ? live_() : DsmLiveValues{});
    in.preview = preview_;
    in.previewDraft = preview_ ? previewDraft_ : QString();
    in.messagePulse = messagePulse_;
    if (in.extras.showTimeOfDay) in.timeOfDayText = dsmTimeOfDayText(now_(), QLocale());
    in.idleImage = pictures_.picture(sources_.document.showOptions().dsmIdleImagePath);
    return in;
}

// A 1920 × 1080 view gives 2, so the scene is laid out at 960 × 540. A 1200 × 540 view gives 1,
// the smaller of 1.25 and 1, and the layout gets the extra width.
double DsmSurfaceView::shownScale() const { return scale_ > 0 ? scale_ : dsmFittedScale(QSizeF(size())); }

DsmScene DsmSurfaceView::scene() { return buildDsmScene(sceneInput(), QSizeF(size()) / shownScale()); }

void DsmSurfaceView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const DsmScene drawn = scene();
    // The video source is asked only when the scene has a place for its picture.
    if (drawn.videoArea && video_) {
        const DsmVideoPicture picture = video_();
        paintDsmScene(p, drawn, QRectF(rect()), &picture, &marks_);
    } else {
        paintDsmScene(p, drawn, QRectF(rect()), nullptr, &marks_);
    }
}

void DsmSurfaceView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The flash phase and the time of day tick only while the view is on screen.
    pulseTimer_ = sources_.services.every(kPulseInterval, [this] { pulse(); });
    timeOfDayTimer_ = sources_.services.every(kTimeOfDayInterval, [this] {
        // The option is read at each tick, so switching it needs no new timer, and while it is off
        // a tick costs no repaint.
        if (sources_.document.showOptions().dsmExtras.value_or(DsmStageExtras{}).showTimeOfDay) update();
    });
}

void DsmSurfaceView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The flash phase is left as it stands and goes on from there at the next show.
    pulseTimer_.reset();
    timeOfDayTimer_.reset();
}

void DsmSurfaceView::pulse() {
    const DsmLiveValues live = live_ ? live_() : DsmLiveValues{};
    // With both flashes off the phase stays frozen and nothing is redrawn. With one on, a full
    // cycle takes two ticks.
    if (!live.messageFlash && !live.messageFlashRed) return;
    messagePulse_ = !messagePulse_;
    update();
}

} // namespace qv
