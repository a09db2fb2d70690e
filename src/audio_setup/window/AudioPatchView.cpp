/*
 * Lays out the Audio Patch window's regions in one column and prepares the patch each time the
 * window is shown. The regions receive the same context and are given no pointers to each other,
 * so what they share goes through the store's groups. This view itself follows two patch signals,
 * which decide whether the health banner is visible.
 */
#include "audio_setup/window/AudioPatchView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

#include "audio_setup/window/BusMixStrip.h"
#include "audio_setup/window/PatchBottomBar.h"
#include "audio_setup/window/PatchHealthBanner.h"
#include "audio_setup/window/PatchTimingStrip.h"
#include "audio_setup/window/PatchTopBar.h"
#include "audio_setup/window/RoutingMatrix.h"
#include "model/BoardTheme.h"
#include "shell/theme/QVChrome.h"
#include "store/core/LiveSound.h"
#include "store/document/ShowDocument.h"
#include "store/patch/AudioPatch.h"

namespace qv {

namespace {

// A rule between the regions, in the border colour.
class Rule final : public QWidget {
public:
    // Only the thickness is fixed; the layout stretches the rule along its length.
    Rule(Qt::Orientation orientation, QWidget* parent) : QWidget(parent) {
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), toQColor(QVColor::border)); }
};

} // namespace

AudioPatchView::AudioPatchView(PatchViewContext ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("audioPatchView"));
    setMinimumSize(kMinimumSize);

    // Each region paints its own band and insets; the stack between them has no gaps.
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    topBar_ = new PatchTopBar(ctx_, this);
    stack->addWidget(topBar_);
    banner_ = new PatchHealthBanner(ctx_, this);
    stack->addWidget(banner_);
    stack->addWidget(new Rule(Qt::Horizontal, this));
    stack->addWidget(new PatchTimingStrip(ctx_, this));
    stack->addWidget(new Rule(Qt::Horizontal, this));

    auto* work = new QHBoxLayout;
    work->setContentsMargins(0, 0, 0, 0);
    work->setSpacing(0);
    // The stretch factor of 1 gives the matrix the width left over by the rule and the mix strip.
    work->addWidget(new RoutingMatrix(ctx_, this), 1);
    work->addWidget(new Rule(Qt::Vertical, this));
    work->addWidget(new BusMixStrip(ctx_, this)); // 260 px wide
    stack->addLayout(work, 1);
    stack->addWidget(new Rule(Qt::Horizontal, this));
    stack->addWidget(new PatchBottomBar(ctx_, this));

    connect(&ctx_.patch, &AudioPatch::ioPatchDirtyChanged, this, &AudioPatchView::refreshBanner);
    connect(&ctx_.patch, &AudioPatch::ioHealthWarningsChanged, this, &AudioPatchView::refreshBanner);
    // The signals tell only of later changes, so the banner's first state is read here.
    refreshBanner();
}

// A spontaneous show event comes from the window system, for example when a minimised window is
// restored. It does not count as opening, so devices are not asked for again and the draft is left
// as it is.
void AudioPatchView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) appear();
}

// The order matters: the device refresh is requested before the output list is read for the draft,
// and the warnings are refreshed last, once the draft has been filled in.
void AudioPatchView::appear() {
    ctx_.patch.refreshDevices();
    // Published only: the draft is not marked, applied or saved for what merely fills it in.
    ctx_.patch.fillInDraftForWindow(ctx_.live.detailedOutputDevices());
    ctx_.patch.refreshIoHealthWarnings();
}

// A hidden widget takes no room in a box layout, so the regions below move up when the banner
// goes.
void AudioPatchView::refreshBanner() { banner_->setVisible(PatchHealthBanner::wanted(ctx_.patch)); }

void AudioPatchView::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), toQColor(QVColor::appBg)); }

} // namespace qv
