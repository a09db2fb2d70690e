/*
 * Gathers zoom requests in the state's gate and turns them into one change of scale plus a
 * matching scroll. A request goes through noteZoom or noteZoomAbsolute, which schedule a single
 * delayed flush; flushZoom empties the gate and hands the resulting target to applyZoom. That
 * writes the new scale to the state, then moves the scroll area so that the anchor time stays
 * under the same pixel. The gate lives in the state, while the pending work item and the anchor
 * widget are kept here.
 */
#include "audio_editor/MiniDawZoom.h"

#include "audio_editor/MiniDawEditorState.h"
#include "store/core/ViewServices.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace qv::audioeditor {

namespace {

/// Points an anchor may lie off screen and still be kept where it is.
constexpr double kAnchorSlack = 8;
/// Zoom changes smaller than this are echoes of an applied zoom.
constexpr double kZoomEcho = 0.01;

double clampZoom(double z) { return std::clamp(z, MiniDawZoom::kMinZoom, MiniDawZoom::kMaxZoom); }

} // namespace

// Example: anchor 10 s, zoom 50 to 100, offset 200 and width 800 put the anchor at x = 300, so the
// new offset is 10 × 100 − 300 = 700. For a 60 s timeline the limit is 6000 − 800 = 5200.
double zoomScrollOffset(double anchor, double old, double z, double width, double offset, double seconds) {
    double anchorX = anchor * old - offset;
    double anchorTime = anchor;
    if (anchorX < -kAnchorSlack || anchorX > width + kAnchorSlack) {
        // The anchor is off screen: the middle of the view stays instead.
        anchorX = width / 2;
        anchorTime = (offset + width / 2) / old;
    } else {
        // An anchor within the slack is pulled to the nearest edge, so after zooming it sits
        // exactly on that edge.
        anchorX = std::clamp(anchorX, 0.0, width);
    }
    const double end = std::max(0.0, std::max(width, seconds * z) - width);
    return std::clamp(anchorTime * z - anchorX, 0.0, end);
}

double zoomAnchorTime(const MiniDawEditorState& state) {
    const auto& sel = state.editSelection;
    if (sel && std::holds_alternative<MiniDawEditSelection::AllTracks>(sel->scope)) {
        // The ends may come in either order, hence the absolute difference. Ranges under 15 ms
        // count as a point rather than a span.
        if (std::abs(sel->b - sel->a) >= 0.015) return (sel->a + sel->b) / 2;
        return sel->lo();
    }
    return state.zoomFocusTime;
}

MiniDawZoom& MiniDawZoom::of(MiniDawEditorState& state) {
    // The instance is a child of the state, so this search finds it on later calls and the state
    // deletes it.
    if (auto* zoom = state.findChild<MiniDawZoom*>(QString(), Qt::FindDirectChildrenOnly)) return *zoom;
    return *new MiniDawZoom(state);
}

MiniDawZoom::MiniDawZoom(MiniDawEditorState& state) : QObject(&state), state_(state) {}

MiniDawZoom::~MiniDawZoom() = default;

void MiniDawZoom::noteZoom(double factor, QWidget* near) {
    // Written as a negation so that NaN is refused along with zero and negative factors.
    if (!(factor > 0) || std::abs(factor - 1) <= 0.0001) return;
    auto& gate = state_.zoomGate;
    // Relative and absolute requests replace each other, so the later kind wins. Steps of the same
    // gesture multiply: two of 1.1 leave a factor of 1.21.
    gate.absolute.reset();
    gate.factor *= factor;
    anchor_ = near;
    gate.anchor = near;
    scheduleZoomFlush();
}

void MiniDawZoom::noteZoomAbsolute(double pixelsPerSecond) {
    if (!std::isfinite(pixelsPerSecond)) return;
    const double v = clampZoom(pixelsPerSecond);
    if (std::abs(v - state_.pixelsPerSecond) <= kZoomEcho) return;
    auto& gate = state_.zoomGate;
    gate.factor = 1.0;
    gate.absolute = v;
    scheduleZoomFlush();
}

void MiniDawZoom::scheduleZoomFlush() {
    auto& gate = state_.zoomGate;
    if (gate.scheduled) return;
    gate.scheduled = true;
    const double elapsed = state_.store.services.uptime() - gate.lastApply;
    // If the last flush was 10 ms ago, this one waits 22 ms; after a longer pause the delay is 0.
    const double delay = std::max(0.0, kFlushInterval - elapsed);
    flushWork_ = state_.store.services.after(delay, [this] { flushZoom(); });
}

void MiniDawZoom::flushZoom() {
    auto& gate = state_.zoomGate;
    flushWork_.reset();
    // The gate is reopened and emptied before the zoom is applied, so a request made during
    // applyZoom schedules its own flush instead of being lost or counted twice.
    gate.scheduled = false;
    gate.lastApply = state_.store.services.uptime();
    const double factor = gate.factor;
    const auto absolute = gate.absolute;
    gate.anchor = anchor_.data(); // a widget that has gone away ends the anchoring
    QWidget* near = anchor_.data();
    gate.factor = 1.0;
    gate.absolute.reset();
    const double target = absolute ? *absolute : clampZoom(factor * state_.pixelsPerSecond);
    if (std::abs(target - state_.pixelsPerSecond) > kZoomEcho) applyZoom(target, near);
}

void MiniDawZoom::applyZoom(double z, QWidget* near) {
    if (!std::isfinite(z)) return;
    // The floor keeps the division by the old zoom in zoomScrollOffset away from zero.
    const double old = std::max(state_.pixelsPerSecond, kMinZoom);
    if (std::abs(z - old) <= 0.001) return;
    QAbstractScrollArea* area = findScrollArea ? findScrollArea(near) : nullptr;
    const double a = zoomAnchorTime(state_);
    state_.pixelsPerSecond = z;
    state_.zoomKnob = z;
    // Storing the anchor as the focus time lets later zooms hold the same time once no all-tracks
    // selection decides it.
    state_.zoomFocusTime = a;
    state_.touch();
    if (!area) return;
    const double width = area->viewport()->width();
    const double offset = area->horizontalScrollBar()->value();
    const int x = int(std::lround(zoomScrollOffset(a, old, z, width, offset, state_.timelineSeconds())));
    // The refresh queued by touch() resizes the lanes before the second set runs.
    TimelineScroll::holdScrollX(x, area);
}

} // namespace qv::audioeditor
