/*
 * Draws a two-part switch and reports clicks on it, while the owner decides which part is lit. A
 * left release only emits chosen(); the lit part changes when setActive() is called, so the owner
 * has to answer the signal with that call. Painting and hit testing both take their geometry from
 * segmentRect(), so what is drawn and what is clicked agree.
 */
#include "shell/top/WorkspaceSwitch.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"

namespace qv {

namespace {
// Indexed by segment: 0 has to stay board and 1 stacks, as paintEvent() pairs them.
const char* kLabels[] = {"Board", "Stacks"};
}

WorkspaceSwitch::WorkspaceSwitch(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setToolTip("Board = free pad fire · Stacks = sequenced cues with delays");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void WorkspaceSwitch::setActive(WorkspaceMode mode) {
    if (mode == active_) return;
    active_ = mode;
    update();
}

int WorkspaceSwitch::segmentWidth(int index) const {
    return QFontMetrics(QVFonts::system(11, QFont::Bold)).horizontalAdvance(kLabels[index]) + 20;
}

QSize WorkspaceSwitch::sizeHint() const {
    return {segmentWidth(0) + segmentWidth(1), QFontMetrics(QVFonts::system(11, QFont::Bold)).height() + 12};
}

QRect WorkspaceSwitch::segmentRect(WorkspaceMode mode) const {
    const int w0 = segmentWidth(0);
    // The second segment takes whatever width is left, so the two tile the widget without a gap.
    return mode == WorkspaceMode::board ? QRect(0, 0, w0, height()) : QRect(w0, 0, width() - w0, height());
}

void WorkspaceSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    p.setClipPath(shape);
    p.setFont(QVFonts::system(11, QFont::Bold));
    for (int i = 0; i < 2; ++i) {
        const auto mode = i == 0 ? WorkspaceMode::board : WorkspaceMode::stacks;
        const bool on = mode == active_;
        const QRect r = segmentRect(mode);
        p.fillRect(r, on ? withAlpha(QVChrome::accent, 0.9) : QVChrome::elevated);
        p.setPen(on ? QColor(Qt::black) : QVChrome::text);
        p.drawText(r, Qt::AlignCenter, kLabels[i]);
    }
    // The clip would cut off the outer half of the border, which is centred on the path.
    p.setClipping(false);
    p.strokePath(shape, QPen(QVChrome::border, 1));
}

void WorkspaceSwitch::mouseReleaseEvent(QMouseEvent* e) {
    // Letting go outside the widget cancels the click.
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
    emit chosen(segmentRect(WorkspaceMode::board).contains(e->position().toPoint()) ? WorkspaceMode::board
                                                                                    : WorkspaceMode::stacks);
}

} // namespace qv
