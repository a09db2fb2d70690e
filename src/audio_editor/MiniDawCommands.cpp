#include "audio_editor/MiniDawCommands.h"

#include "shell/ShowKeymap.h"
#include "shell/theme/TimeText.h"
#include "store/document/ShowDocument.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace qv::audioeditor {

namespace {

constexpr double kMaxMarkerTime = 86400;

double limitMarker(double t) { return std::isfinite(t) ? std::clamp(t, 0.0, kMaxMarkerTime) : 0.0; }

void setMark(MiniDawEditorState& state, bool in, double time) {
    state.store.document.registerMiniDawUndo(in ? "Audio Editor · set In" : "Audio Editor · set Out", state.session(),
                                             in ? "daw-mark-in" : "daw-mark-out");
    MiniDawSession s = state.session();
    if (in) {
        s.exportIn = limitMarker(time);
    } else {
        s.exportOut = limitMarker(time);
        s.exportOutUserSet = true;
    }
    // Grows the canvas to the marks and content plus a minute; an automatic Out only moves out.
    s.expandCanvasIfNeeded();
    s.modifiedAt = Date::now();
    const double shown = in ? s.exportIn : s.exportOut;
    state.setSession(std::move(s));
    state.statusLocal = std::string(in ? "In marker → " : "Out marker → ") + formatTime(shown);
    state.touch();
}

} // namespace

std::string formatTime(double seconds) { return formatTimeMinutes(limitMarker(seconds)); }

void leaveTextEntry(MiniDawEditorState& state) {
    state.mixNameFocused = false;
    state.transportKeyboardActive = true;
    if (ShowKeymap::isTypingInTextField()) {
        if (QWidget* focus = QApplication::focusWidget(); focus && ShowKeymap::isTextInputWidget(focus))
            focus->clearFocus();
    }
    state.touch();
}

void setMarkIn(MiniDawEditorState& state, double time) { setMark(state, true, time); }
void setMarkOut(MiniDawEditorState& state, double time) { setMark(state, false, time); }

} // namespace qv::audioeditor
