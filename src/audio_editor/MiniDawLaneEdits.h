#pragma once
// What the editor does with what a lane and its clips hand back: selecting a channel or a clip, the time
// ranges swept on a lane or on a clip, the ghost of a dragged clip and the end of the drag (a move along
// or across channels, or an Alt-copy), and a clip change from its block with the canvas following it.
// A lane index outside the track list is ignored by all of them. Main thread only.
#include "audio_editor/MiniDawEditorState.h"

#include <functional>
#include <optional>

namespace qv::audioeditor {

/// The time selection as it concerns `clip` on lane `trackIndex`: the whole selection when it does, else none.
std::optional<MiniDawEditSelection> selectionOnClip(const std::optional<MiniDawEditSelection>& selection,
                                                    const MiniDawClip& clip, int trackIndex);

/// Selects the lane's channel; no change is signalled when it is selected already.
void selectChannel(MiniDawEditorState& state, int trackIndex);

// ---- Empty lane area
/// A press: leaves text entry and selects the lane's channel; clip, range and fade selections stay.
void pressLane(MiniDawEditorState& state, int trackIndex);
/// A sweep (a press reports a == b): the channel range lo…hi, unless both ends moved less than 1.5 px.
void selectLaneRange(MiniDawEditorState& state, int trackIndex, double a, double b);

// ---- A clip
/// Selects the clip and its channel; false when the lane names no channel.
bool selectClip(MiniDawEditorState& state, int trackIndex, const Uuid& clipId);
/// A click on the clip: leaves text entry, selects it and drops the fade-handle selection.
void clickClip(MiniDawEditorState& state, int trackIndex, const Uuid& clipId);
/// A range dragged on the clip: the clip's own range lo…hi, unless both ends moved less than 1.5 px.
void selectClipRange(MiniDawEditorState& state, int trackIndex, const Uuid& clipId, double a, double b);
/// A fade handle clicked: selects it (Delete removes it) in place of the time range.
void selectClipFade(MiniDawEditorState& state, int trackIndex, const Uuid& clipId, MiniDawFadeSide side);
/// The pointer over a clip of the lane with Ctrl held (true) or not; a lane never clears another's.
void noteCtrlHover(MiniDawEditorState& state, int trackIndex, bool held);
/// A change of the clip as stored (updateClip), then the canvas and an automatic Out grow to the content.
void updateClipFromLane(MiniDawEditorState& state, int trackIndex, const Uuid& clipId,
                        const std::function<void(MiniDawClip&)>& mutate);
/// The loop toggle: flips `loop`; switching it on makes the clip at least two passes of a file of
/// `sourceLength` seconds (a length that is unknown, not finite or not positive keeps the duration).
void toggleLoop(MiniDawClip& clip, double sourceLength);
/// The loop toggle on the stored clip with its file's length; loop off keeps the length.
void toggleClipLoop(MiniDawEditorState& state, int trackIndex, const Uuid& clipId);

// ---- Dragging a clip
/// The ghost of `clip` dragged from lane `trackIndex` to `start` and `deltaY` px down; written only
/// when it differs from the one shown.
void previewClipDrag(MiniDawEditorState& state, int trackIndex, const MiniDawClip& clip, double start,
                     double deltaY, bool copy);
void clearClipDrag(MiniDawEditorState& state);
/// The end of a drag of `before` from lane `trackIndex`: an Alt-copy onto the destination channel or a
/// move there, each one undo step; nothing when the destination is no channel.
void finishClipDrag(MiniDawEditorState& state, int trackIndex, double start, double deltaY, bool copy,
                    const MiniDawClip& before);
/// Moves the clip to `start` (within the day) on channel `toTrack`, keeping or re-forming its crossfade
/// there, with the step "Audio Editor · move clip" and a status naming where it landed. Nothing when a
/// channel or the clip is gone, no step when it lands where it was.
void relocateClip(MiniDawEditorState& state, Uuid clipId, int fromTrack, int toTrack, double start);

} // namespace qv::audioeditor
