#pragma once
// The Audio Editor's commands that the ruler uses: the editor's time text, leaving a text field, and the
// In and Out markers. Each reports in one line of `statusLocal`; an edit records its undo step with the
// session as it was before the change. Main thread only.
#include "audio_editor/MiniDawEditorState.h"

#include <string>

namespace qv::audioeditor {

/// "m:ss.ss" of a time: negative and non-finite times read 0:00.00, and a time that rounds up to a whole
/// minute carries it (119.999 s reads "2:00.00").
std::string formatTime(double seconds);

/// Ends typing in the editor's text fields so its keys drive the transport again.
void leaveTextEntry(MiniDawEditorState& state);

// ---- Markers
void setMarkIn(MiniDawEditorState& state, double time);
void setMarkOut(MiniDawEditorState& state, double time);

} // namespace qv::audioeditor
