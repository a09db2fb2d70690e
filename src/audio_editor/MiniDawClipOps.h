#pragma once
// The clip edits the editor's commands are built from: removing a clip or a fade, placing a pasted or
// duplicated copy, slicing and deleting at the selection, a crossfade over a range and the fade prompt.
// Each records its own undo step where it has one, writes the session through the state and says what
// it did in `statusLocal`. Main thread only.
#include "audio_editor/MiniDawEditorState.h"

#include <optional>
#include <string>

namespace qv::audioeditor {

/// The selected clip: its channel, its index on that channel and a copy of it.
struct ResolvedClip {
    int trackIndex = 0;
    int clipIndex = 0;
    MiniDawClip clip;
};

/// `selectedClipId` on any channel, else the clip the selection is scoped to.
std::optional<ResolvedClip> resolvedSelectedClip(const MiniDawEditorState& state);

/// The selected channel's index; selects the first channel (and gives 0) when none is selected.
int resolvedTrackIndex(MiniDawEditorState& state);

/// Removes the clip with the undo step "Audio Editor · delete clip" and clears the clip selection.
void removeClip(MiniDawEditorState& state, int trackIndex, const Uuid& clipId);

/// Sets one fade of the clip to 0 with its own undo step and clears the fade-handle selection.
void removeFade(MiniDawEditorState& state, int trackIndex, const Uuid& clipId, MiniDawFadeSide side);

/// Adds `clip` (prepared by the caller) to channel `trackIndex`, selects it and its channel and grows
/// the canvas; status "Pasted “name” @ 1.00s · channel 1". Records no undo step.
void insertPastedClip(MiniDawEditorState& state, int trackIndex, MiniDawClip clip);

/// The clip a duplicate copies: `preferred` when given, else the clip by id on the channel, else on any.
std::optional<MiniDawClip> duplicateSource(const MiniDawEditorState& state, const Uuid& clipId, int trackIndex,
                                           const std::optional<MiniDawClip>& preferred);

/// Places a copy of `source` at `at` on the channel, selects it, puts the source on the clipboard and
/// sets `status`. Records no undo step (the caller does).
void insertDuplicate(MiniDawEditorState& state, const MiniDawClip& source, int trackIndex, double at,
                     const std::string& status);

/// Splits the clips under the selection at its edges, keeping the middle.
void sliceAtSelection(MiniDawEditorState& state, const MiniDawEditSelection& selection);

/// Removes the selection's time range from the clips of its scope (nothing moves up).
void deleteSelectionRange(MiniDawEditorState& state, const MiniDawEditSelection& selection);

/// A crossfade over lo…hi between two clips of one channel with the step "Audio Editor · crossfade";
/// false (nothing changed) when the range joins no pair.
bool applyCrossfadeFromRange(MiniDawEditorState& state, double lo, double hi);

/// Opens the fade prompt, seeded from the selected clip.
void openFadePrompt(MiniDawEditorState& state);

} // namespace qv::audioeditor
