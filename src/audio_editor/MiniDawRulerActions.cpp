/*
 * Turns clicks and drags on the ruler into focus, range selections and export marks. While a drag
 * runs, provisionalTimelineSelect replaces the shown range; at its end rulerCommitRange calls
 * commitTimelineSelection, which also moves the playhead to the range's start and may queue a
 * growth of the canvas, and then writes the status.
 */
#include "audio_editor/MiniDawRulerActions.h"

#include "audio_editor/MiniDawCommands.h"
#include "audio_editor/MiniDawEditorState.h"
#include "audio_editor/MiniDawZoom.h"
#include "audio_editor/TimelineScroll.h"
#include "model/UIPrefs.h"
#include "store/core/MiniDawPreview.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv::audioeditor {

namespace {

/// A range is never shorter than 1 ms.
constexpr double kMinRange = 0.001;
/// A range ending this close to the timeline's end grows the canvas.
constexpr double kGrowMargin = 2;
constexpr double kGrowHeadroom = 60;

// std::clamp would let a NaN through, hence the test; -3 becomes 0 and 90000 becomes 86400.
double rulerTime(double t) { return std::isfinite(t) ? std::clamp(t, 0.0, kMaxRulerTime) : 0.0; }

struct Span {
    double lo;
    double hi;
};

// Orders the ends and cuts off negative time: 3 and -2 give 0…3, while 5 and 5 give 5…5.001.
Span rangeOf(double a, double b) {
    const double lo = std::max(0.0, std::min(a, b));
    return {lo, std::max(lo + kMinRange, std::max(a, b))};
}

MiniDawEditSelection allTracks(double a, double b) { return {MiniDawEditSelection::AllTracks{}, a, b}; }

} // namespace

void setSingleRulerFocus(MiniDawEditorState& state, double t) {
    leaveTextEntry(state);
    t = rulerTime(t);
    state.zoomFocusTime = t;
    state.preview().setPlayhead(t);
    state.rulerDragOrigin.reset();
    state.rulerDidDragRange = false;
    state.editSelection = allTracks(t, t);
    if (UIPrefs::audioEditorRulerSeekWhilePlaying() && state.preview().isPlaying()) {
        state.preview().seekPlaying(state.session(), t);
        state.statusLocal = "Seek · " + formatTime(t) + " · playing";
    } else {
        state.statusLocal = "Timeline · " + formatTime(t) + " · Space = play · drag = selection";
    }
    state.touch();
}

void provisionalTimelineSelect(MiniDawEditorState& state, double a, double b) {
    const Span r = rangeOf(a, b);
    // The comparison is with the range shown, not with the last pointer position, so slow movement
    // adds up until it exceeds 1.5 px, which is 0.03 s at 50 px/s.
    const double tolerance = 1.5 / std::max(1.0, state.pixelsPerSecond);
    if (const auto& sel = state.editSelection;
        sel && std::abs(sel->lo() - r.lo) < tolerance && std::abs(sel->hi() - r.hi) < tolerance)
        return;
    state.editSelection = allTracks(r.lo, r.hi);
    state.touch();
}

void commitTimelineSelection(MiniDawEditorState& state, double a, double b) {
    leaveTextEntry(state);
    const Span r = rangeOf(a, b);
    state.editSelection = allTracks(r.lo, r.hi);
    state.zoomFocusTime = (r.lo + r.hi) / 2;
    state.preview().setPlayhead(r.lo);
    state.touch();
    if (!(r.hi > state.timelineSeconds() - kGrowMargin)) return;
    // The canvas grows on the next turn, and the view stays where it is.
    std::optional<int> keptX;
    // Read now, before the canvas can change the scroll range; without a scroll area nothing is
    // restored later.
    if (QAbstractScrollArea* area = TimelineScroll::keyWindowScrollView()) keptX = area->horizontalScrollBar()->value();
    const double hi = r.hi;
    // The queued call runs later, when the state may already be gone.
    QPointer<MiniDawEditorState> guard(&state);
    QMetaObject::invokeMethod(
        &state,
        [guard, hi, keptX] {
            if (!guard) return;
            // Fetched inside the queued call, so changes made to the session in the meantime are
            // kept.
            MiniDawSession s = guard->session();
            // With a fixed length of 300 s, a range ending at 299 s needs 359 s and the canvas
            // grows to that. A range ending at 86390 s would need 86450 s and is held to 86400.
            // The length is only ever raised here.
            const double need = std::min(std::max(hi, 0.0), kMaxRulerTime) + kGrowHeadroom;
            if (need > s.fixedLength.value_or(MiniDawSession::defaultCanvasSeconds)) {
                s.fixedLength = std::min(need, kMaxRulerTime);
                s.modifiedAt = Date::now();
                guard->setSession(std::move(s));
            }
            if (keptX) TimelineScroll::holdScrollX(*keptX, TimelineScroll::keyWindowScrollView());
        },
        Qt::QueuedConnection);
}

void rulerCommitRange(MiniDawEditorState& state, double a, double b) {
    commitTimelineSelection(state, a, b);
    char text[160];
    std::snprintf(text, sizeof text, "Timeline select %.2fs–%.2fs · I/O separate · I / O keys or right-click",
                  std::min(a, b), std::max(a, b));
    state.statusLocal = text;
    state.touch();
}

void dragMarkIn(MiniDawEditorState& state, double t) {
    // The marker command may replace the status, so the text is saved before the call and put back
    // after it.
    const std::string kept = state.statusLocal;
    setMarkIn(state, t);
    state.statusLocal = kept;
}

void dragMarkOut(MiniDawEditorState& state, double t) {
    const std::string kept = state.statusLocal;
    setMarkOut(state, t);
    state.statusLocal = kept;
}

} // namespace qv::audioeditor
