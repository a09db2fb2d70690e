#include "audio_setup/window/AudioPatchView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

#include "audio_setup/window/PatchHealthBanner.h"
#include "audio_setup/window/PatchTopBar.h"
#include "model/BoardTheme.h"
#include "shell/theme/QVChrome.h"
#include "store/core/LiveSound.h"
#include "store/document/ShowDocument.h"
#include "store/editing/IoPatchRules.h"
#include "store/patch/AudioPatch.h"

namespace qv {

namespace {

// A flat area of one colour: the rules between the regions, and the stand-ins for the regions not yet
// wired in.
class Fill final : public QWidget {
public:
    Fill(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

QWidget* rule(Qt::Orientation orientation, QWidget* parent) {
    auto* line = new Fill(toQColor(QVColor::border), parent);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

// Where a region of the view stands until its class is wired in: its name, background and size.
QWidget* regionSlot(const char* name, const QColor& background, QWidget* parent) {
    auto* slot = new Fill(background, parent);
    slot->setObjectName(QStringLiteral("regionSlot.") + QLatin1String(name));
    return slot;
}

} // namespace

AudioPatchView::AudioPatchView(PatchViewContext ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("audioPatchView"));
    setMinimumSize(kMinimumSize);
    const QColor panel = toQColor(QVColor::panel);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    topBar_ = new PatchTopBar(ctx_, this);
    stack->addWidget(topBar_);
    banner_ = new PatchHealthBanner(ctx_, this);
    stack->addWidget(banner_);
    stack->addWidget(rule(Qt::Horizontal, this));

    // PatchTimingStrip(ctx_, this) stands here.
    QWidget* timing = regionSlot("timing", withAlpha(toQColor(QVColor::panelElevated), 0.55), this);
    timing->setFixedHeight(96);
    stack->addWidget(timing);
    stack->addWidget(rule(Qt::Horizontal, this));

    auto* work = new QHBoxLayout;
    work->setContentsMargins(0, 0, 0, 0);
    work->setSpacing(0);
    // RoutingMatrix(ctx_, this) stands here.
    QWidget* matrix = regionSlot("matrix", panel, this);
    matrix->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    work->addWidget(matrix, 1);
    work->addWidget(rule(Qt::Vertical, this));
    // BusMixStrip(ctx_, this) stands here.
    QWidget* busMix = regionSlot("busMix", panel, this);
    busMix->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    busMix->setFixedWidth(kBusStripWidth);
    work->addWidget(busMix);
    stack->addLayout(work, 1);
    stack->addWidget(rule(Qt::Horizontal, this));

    // PatchBottomBar(ctx_, this) stands here.
    QWidget* bottom = regionSlot("bottomBar", toQColor(QVColor::meterWell), this);
    bottom->setFixedHeight(40);
    stack->addWidget(bottom);

    connect(&ctx_.patch, &AudioPatch::ioPatchDirtyChanged, this, &AudioPatchView::refreshBanner);
    connect(&ctx_.patch, &AudioPatch::ioHealthWarningsChanged, this, &AudioPatchView::refreshBanner);
    refreshBanner();
}

ShowOptions AudioPatchView::preparedForView(ShowOptions options, const std::vector<AudioDeviceInfo>& outs) {
    options.io.ensureMaps();
    options.ensureBuses();
    if (!options.io.primaryOutputDeviceId && !outs.empty()) {
        options.io.primaryOutputDeviceId = outs.front().id;
        options.io.primaryOutputDeviceUID = outs.front().uid;
    }
    options.io.bufferSamples = editing::snapBufferSize(options.io.bufferSamples);
    return options;
}

void AudioPatchView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) appear();
}

void AudioPatchView::appear() {
    ctx_.patch.refreshDevices();
    // Published only: the draft is not marked, applied or saved for what merely fills it in.
    ShowOptions prepared = preparedForView(ctx_.document.showOptions(), ctx_.live.detailedOutputDevices());
    if (!(prepared == ctx_.document.showOptions())) ctx_.document.setShowOptions(std::move(prepared));
    ctx_.patch.refreshIoHealthWarnings();
}

void AudioPatchView::refreshBanner() { banner_->setVisible(PatchHealthBanner::wanted(ctx_.patch)); }

void AudioPatchView::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), toQColor(QVColor::appBg)); }

} // namespace qv
