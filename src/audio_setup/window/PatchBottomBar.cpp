/*
 * Shows three texts from the store on one row: I/O status at the left, patch mode and status
 * message at the right. redraw() reads all three afresh, so the bar caches no store value. Changes
 * of the dirty flag, the live mode and the status message each ask later_ for a redraw instead of
 * drawing at once.
 */
#include "audio_setup/window/PatchBottomBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "audio_setup/window/PatchRegionKit.h"
#include "shell/theme/ElidedLabel.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "store/core/LiveSound.h"
#include "store/document/ShowDocument.h"
#include "store/patch/AudioPatch.h"
#include "store/shell/ShellState.h"

namespace qv {

namespace {

// Makes an empty line; redraw() supplies its text.
ElidedLabel* bottomLine(const QFont& font, const QColor& color, const QString& name, QWidget* parent) {
    auto* l = new ElidedLabel(parent);
    l->setObjectName(name);
    l->setFont(font);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return l;
}

} // namespace

PatchBottomBar::PatchBottomBar(PatchViewContext ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("patchBottomBar"));
    later_ = new patch::RedrawLater(this, ctx_, [this] { redraw(); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    ioStatus_ = bottomLine(QVFonts::mono(11), toQColor(QVColor::muted), QStringLiteral("patchIoStatus"), this);
    row->addWidget(ioStatus_, 0);
    row->addStretch(1);
    mode_ = patch::textLabel(QString(), 11, true, this);
    mode_->setObjectName(QStringLiteral("patchModeText"));
    row->addWidget(mode_);
    status_ =
        bottomLine(QVFonts::system(11), toQColor(QVColor::nowPlaying), QStringLiteral("patchStatusMessage"), this);
    row->addWidget(status_, 0);
    // The first fill is direct, so the bar has its texts before any signal arrives.
    redraw();
    // later_ is already set here, and the connections end with the bar because it is their context
    // object.
    const auto later = [this] { later_->request(); };
    connect(&ctx_.patch, &AudioPatch::ioPatchDirtyChanged, this, later);
    connect(&ctx_.patch, &AudioPatch::ioPatchLiveModeChanged, this, later);
    connect(&ctx_.shell, &ShellState::statusMessageChanged, this, later);
}

void PatchBottomBar::redraw() {
    ioStatus_->setFullText(QString::fromStdString(ctx_.patch.ioStatusLine()));
    // Live mode is tested first, so it wins when the patch is dirty as well. The draft wording
    // needs dirty with live mode off, and the last text stands when neither holds.
    mode_->setText(ctx_.patch.ioPatchLiveMode() ? QStringLiteral("Live mode \u2014 edits push immediately")
                   : ctx_.patch.ioPatchDirty()
                       ? QStringLiteral("Draft saved \u2014 Apply to push \u00b7 Close keeps draft")
                       : QStringLiteral("Matrix matches live engine"));
    status_->setFullText(QString::fromStdString(ctx_.shell.statusMessage()));
}

// The width equals that of the window's kMinimumContent; the height comes from the row's layout.
QSize PatchBottomBar::sizeHint() const { return {980, QWidget::sizeHint().height()}; }

void PatchBottomBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), toQColor(QVColor::meterWell));
}

} // namespace qv
