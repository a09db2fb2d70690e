#include "audio_editor/MiniDawRulerActions.h"

#include "audio_editor/MiniDawEditorState.h"
#include "audio_editor/MiniDawZoom.h"
#include "model/UIPrefs.h"
#include "shell/ShowKeymap.h"
#include "shell/theme/TimeText.h"
#include "store/document/ShowDocument.h"
#include "store/editing/MiniDawPreview.h"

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

/// A selection shorter than this is a single point.
constexpr double kPointLength = 0.015;
/// A range is never shorter than 1 ms.
constexpr double kMinRange = 0.001;
/// A range ending this close to the timeline's end grows the canvas.
constexpr double kGrowMargin = 2;
constexpr double kGrowHeadroom = 60;

double rulerTime(double t) { return std::isfinite(t) ? std::clamp(t, 0.0, kMaxRulerTime) : 0.0; }

struct Span {
    double lo;
    double hi;
};

Span rangeOf(double a, double b) {
    const double lo = std::max(0.0, std::min(a, b));
    return {lo, std::max(lo + kMinRange, std::max(a, b))};
}

MiniDawEditSelection allTracks(double a, double b) { return {MiniDawEditSelection::AllTracks{}, a, b}; }

QAbstractScrollArea* keyWindowScrollArea() {
    QWidget* window = QApplication::activeWindow();
    return window ? timelineScrollArea(window) : nullptr;
}

enum class Mark { in, out };

void placeMark(MiniDawEditorState& state, Mark mark, double t, bool report) {
    const bool in = mark == Mark::in;
    state.store.document.registerMiniDawUndo(in ? "Audio Editor · set In" : "Audio Editor · set Out", state.session(),
                                             in ? "daw-mark-in" : "daw-mark-out");
    MiniDawSession s = state.session();
    if (in) {
        s.exportIn = rulerTime(t);
    } else {
        s.exportOut = rulerTime(t);
        s.exportOutUserSet = true;
    }
    // Grows the canvas to the marks and content plus a minute; an automatic Out only moves out.
    s.expandCanvasIfNeeded();
    s.modifiedAt = Date::now();
    const double shown = in ? s.exportIn : s.exportOut;
    state.setSession(std::move(s));
    if (report) state.statusLocal = std::string(in ? "In marker → " : "Out marker → ") + formatTimeMinutes(shown);
    state.touch();
}

} // namespace

void leaveTextEntry(MiniDawEditorState& state) {
    state.mixNameFocused = false;
    state.transportKeyboardActive = true;
    if (ShowKeymap::isTypingInTextField()) {
        if (QWidget* focus = QApplication::focusWidget(); focus && ShowKeymap::isTextInputWidget(focus))
            focus->clearFocus();
    }
    state.touch();
}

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
        state.statusLocal = "Seek · " + formatTimeMinutes(t) + " · playing";
    } else {
        state.statusLocal = "Timeline · " + formatTimeMinutes(t) + " · Space = play · drag = selection";
    }
    state.touch();
}

void provisionalTimelineSelect(MiniDawEditorState& state, double a, double b) {
    const Span r = rangeOf(a, b);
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
    if (QAbstractScrollArea* area = keyWindowScrollArea()) keptX = area->horizontalScrollBar()->value();
    const double hi = r.hi;
    QPointer<MiniDawEditorState> guard(&state);
    QMetaObject::invokeMethod(
        &state,
        [guard, hi, keptX] {
            if (!guard) return;
            MiniDawSession s = guard->session();
            const double need = std::min(std::max(hi, 0.0), kMaxRulerTime) + kGrowHeadroom;
            if (need > s.fixedLength.value_or(MiniDawSession::defaultCanvasSeconds)) {
                s.fixedLength = std::min(need, kMaxRulerTime);
                s.modifiedAt = Date::now();
                guard->setSession(std::move(s));
            }
            if (keptX) holdScrollX(keyWindowScrollArea(), *keptX);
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

void setMarkIn(MiniDawEditorState& state, double t) { placeMark(state, Mark::in, t, true); }
void setMarkOut(MiniDawEditorState& state, double t) { placeMark(state, Mark::out, t, true); }
void dragMarkIn(MiniDawEditorState& state, double t) { placeMark(state, Mark::in, t, false); }
void dragMarkOut(MiniDawEditorState& state, double t) { placeMark(state, Mark::out, t, false); }

double shownExportOut(const MiniDawEditorState& state) {
    const MiniDawSession& s = state.session();
    const double out = s.exportOutUserSet ? s.exportOut : std::max(s.exportOut, std::max(s.contentEnd() + 0.05, 1.0));
    return std::max(out, 0.0);
}

} // namespace qv::audioeditor
