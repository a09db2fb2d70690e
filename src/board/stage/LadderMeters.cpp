/*
 * Samples the engine's levels on each interface frame and paints them as two columns of segments.
 * sample() rounds the levels and stores them in shown_, and paintEvent() draws from shown_ alone,
 * so an unchanged reading costs no repaint.
 */
#include "board/stage/LadderMeters.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "engine/AudioEngine.h"
#include "shell/InterfaceFrames.h"
#include "shell/theme/QVChrome.h"
#include "store/AppStore.h"

namespace qv {

namespace {

/// Segment colour by its height in the ladder (0 bottom … 1 top): green, then amber, red at the top.
QColor segmentColor(double at) {
    // With 14 segments the position is s / 13: segments 0 to 9 are green (9 / 13 = 0.69), 10 and
    // 11 amber, 12 and 13 red.
    if (at >= 0.86) return QVChrome::danger;
    if (at >= 0.70) return QVChrome::warn;
    return QVChrome::play;
}

/// Levels move in steps a segment cannot show: quantise so that noise below one pixel repaints nothing.
float quantised(float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 200.0f) / 200.0f; }

} // namespace

LadderMeters::LadderMeters(AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setFixedSize(40, 52);
    // Holds only while paintEvent() fills the whole rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&InterfaceFrames::of(store_), &InterfaceFrames::frame, this, &LadderMeters::sample);
}

void LadderMeters::sample() {
    const auto& e = store_.engine();
    const Levels next{quantised(e.levelL()), quantised(e.levelR()), quantised(e.peakHoldL()), quantised(e.peakHoldR())};
    if (next == shown_) return;
    shown_ = next;
    update();
}

void LadderMeters::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(8, 10, 16));
    const double gap = 1;
    const double colW = (width() - 3 * 4.0) / 2;
    const double segH = (height() - 4.0 - (kSegments - 1) * gap) / kSegments;
    const float levels[2] = {shown_.l, shown_.r};
    const float holds[2] = {shown_.holdL, shown_.holdR};
    for (int c = 0; c < 2; ++c) {
        const double x = 4 + c * (colW + 4);
        // Rounds up, so any level above zero lights a segment: 0.005 * 14 = 0.07 gives 1. The
        // 0.001 keeps float error from adding one: 0.5 gives 7. A hold of zero becomes index -1
        // and draws no tick.
        const int lit = int(std::ceil(levels[c] * kSegments - 0.001));
        const int hold = int(std::ceil(holds[c] * kSegments - 0.001)) - 1;
        for (int s = 0; s < kSegments; ++s) {
            // Segment 0 is at the bottom. At 52 high a segment is 2.5, so y runs from 47.5 up to
            // 2.
            const double y = height() - 2 - (s + 1) * segH - s * gap;
            const QColor on = segmentColor(double(s) / (kSegments - 1));
            const bool isLit = s < lit || s == hold;
            p.fillRect(QRectF(x, y, colW, segH), isLit ? on : withAlpha(QVChrome::elevated, 0.7));
        }
    }
}

} // namespace qv
