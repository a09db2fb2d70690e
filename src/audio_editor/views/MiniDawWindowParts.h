#pragma once
// What the editor's window takes from the code around it: the contents of its bars and areas, and the
// operations its controls hand on (import, bounce, time texts, the key and scroll filters, the hidden
// shortcuts' commands). Each is optional: an empty factory leaves its slot empty, an empty hook leaves
// its control inert (Bounce stays disabled without `runBounce`).
#include "audio_editor/MiniDawEditorState.h"

#include <functional>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace qv::audioeditor {

struct MiniDawWindowParts {
    using Factory = std::function<QWidget*(MiniDawEditorState& state, QWidget* parent)>;
    using Command = std::function<void(MiniDawEditorState& state)>;

    Factory headerBar;
    Factory transportBar;
    /// The ruler over the lanes (28 high, lane width wide).
    Factory ruler;
    /// The label row of the processor header bar; without it the bar shows its own short label.
    Factory processorLabel;
    Factory inspectorStrip;
    Factory exportBar;
    /// The fade prompt's content.
    Factory fadePrompt;

    /// Dropped or chosen files for channel `trackIndex` at `at` seconds.
    std::function<void(MiniDawEditorState& state, const std::vector<std::string>& paths, int trackIndex, double at)>
        addFiles;
    std::function<void(MiniDawEditorState& state, BounceDestination destination, BounceRangeMode mode)> runBounce;
    /// Times and lengths in the bounce sheet.
    std::function<std::string(double seconds)> formatTime;
    std::function<std::string(double seconds)> formatTimeCompact;

    /// The key and scroll filters: each call makes one, installed on the application; deleting it removes it.
    std::function<QObject*(MiniDawEditorState& state)> keyMonitor;
    std::function<QObject*(MiniDawEditorState& state)> scrollMonitor;

    // The hidden shortcuts: Ctrl+F, Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+D.
    Command findCommand;
    Command copySelectedClip;
    Command cutSelectedClip;
    Command pasteClipboardAtPlayhead;
    Command duplicateSelectedAtTrackEnd;
};

} // namespace qv::audioeditor
