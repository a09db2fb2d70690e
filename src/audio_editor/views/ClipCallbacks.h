#pragma once
// What a clip on a lane hands back to the editor. The clip block passes these to its gesture host
// unchanged; the lane fills them with the editor's operations. Each may be empty: an empty callback
// leaves its gesture inert.
#include "audio_editor/MiniDawEditorState.h"
#include "model/audio_editor/MiniDawClip.h"
#include "model/audio_editor/MiniDawClipEdit.h"

#include <functional>

namespace qv::audioeditor {

struct ClipCallbacks {
    std::function<void()> onSelect;
    /// The pointer is over the clip with Ctrl held (true) or not (false).
    std::function<void(bool)> onCtrlHover;
    /// Apply this change to the clip as it is stored.
    std::function<void(const std::function<void(MiniDawClip&)>&)> onUpdate;
    std::function<void()> onRemove;
    std::function<void()> onFadePrompt;
    std::function<void(MiniDawFadeSide)> onSelectFade;
    std::function<void(MiniDawFadeSide)> onRemoveFade;
    /// A range in timeline seconds (equal ends: a point).
    std::function<void(double a, double b)> onEditSelection;
    std::function<void()> onSliceSelection;
    std::function<void()> onDeleteSelection;
    /// A move drag is under way: proposed start (timeline seconds), vertical travel (px, down positive), copy.
    std::function<void(double start, double dy, bool copy)> onLiveDragPreview;
    std::function<void()> onClearLiveDrag;
    /// A move or copy drag ended; `before` is the clip as it was when the drag began.
    std::function<void(double start, double dy, bool copy, const MiniDawClip& before)> onFinishMove;
    std::function<void()> onCopyClip;
    std::function<void()> onDuplicateAtEnd;
    std::function<void(double length, MiniDawClipEdit::CrossfadeEdge edge)> onLinkedCrossfadeResize;
    std::function<void()> onToggleLoop;
};

} // namespace qv::audioeditor
