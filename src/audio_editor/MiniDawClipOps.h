#pragma once
// The Audio Editor's clip edits: changing a clip in place, removing a clip or a fade, placing a pasted or
// duplicated copy, slicing and deleting at the selection, crossfades and the fade prompt. Each records one
// undo step when it changes something (in-place changes coalesce per clip), writes the session through
// the state and says what it did in `statusLocal`. Ids are taken by value: callers often pass one from the
// session or selection that the edit replaces. Main thread only.
#include "audio_editor/MiniDawEditorState.h"
#include "model/audio_editor/MiniDawCrossfade.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv::audioeditor {

/// The selected clip: its channel, its index on that channel and a copy of it.
struct ResolvedClip {
    int trackIndex = 0;
    int clipIndex = 0;
    MiniDawClip clip;
};

/// Writes `edited` with one undo step `label` holding the session as it was, when it differs from the
/// state's session (the edit time stamped); false, and nothing recorded or written, when it does not.
/// The one way an editor command records its step, so a command that changes nothing never clears redo.
bool commitChange(MiniDawEditorState& state, MiniDawSession edited, const std::string& label,
                  std::optional<std::string> coalesceKey = std::nullopt);

/// `selectedClipId` on any channel, else the clip the selection is scoped to.
std::optional<ResolvedClip> resolvedSelectedClip(const MiniDawEditorState& state);

/// The selected channel's index; selects the first channel (and gives 0) when none is selected.
int resolvedTrackIndex(MiniDawEditorState& state);

/// Changes one clip in place, caps its fades at 49 % of its length and records "Audio Editor · clip"
/// (coalesced per clip) on the next turn of the loop. Nothing for an unknown channel or clip, or no change.
void updateClip(MiniDawEditorState& state, int trackIndex, Uuid clipId,
                const std::function<void(MiniDawClip&)>& mutate);

/// Removes the clip with the undo step "Audio Editor · delete clip" and clears it from the selection.
void removeClip(MiniDawEditorState& state, int trackIndex, Uuid clipId);

/// Sets one fade of the clip to 0 with its own undo step and clears the fade-handle selection.
void removeFade(MiniDawEditorState& state, int trackIndex, Uuid clipId, MiniDawFadeSide side);

/// The lane whose centre lies nearest to a clip dragged `deltaY` pixels from lane `from`.
int trackIndexForMove(const std::vector<double>& trackHeights, int trackCount, int from, double deltaY);

/// The source file's length in seconds; infinity (no limit) when none was found.
double sourceDuration(const MiniDawEditorState& state, const std::string& path);

/// Where a new copy of a clip `duration` long starts: `at` within 0 … 86400 − duration, so all of it
/// stays on the timeline (0 for a non-number).
double newClipStart(double at, double duration);
/// A copy of `source` with a fresh id at newClipStart(at), its fades capped at 49 % of its length.
MiniDawClip newClipCopy(const MiniDawClip& source, double at);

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

/// A duplicate of `preferLive` (else of the clip by id on the channel, else on any) at `at` on the channel,
/// with the step "Audio Editor · duplicate" and `status`; nothing without a source or channel.
void insertDuplicateOf(MiniDawEditorState& state, Uuid clipId, int trackIndex, double at,
                       const std::optional<MiniDawClip>& preferLive, const std::string& status);

/// Splits the clips under the selection at its edges, keeping the middle, as the step "Audio Editor ·
/// slice"; no step (and the selection kept) where no clip lies under it.
void sliceAtSelection(MiniDawEditorState& state, const MiniDawEditSelection& selection);

/// Removes the selection's time range from the clips of its scope (nothing moves up), as the step "Audio
/// Editor · delete selection"; no step (and the selection kept) where no clip audio lies in it.
void deleteSelectionRange(MiniDawEditorState& state, const MiniDawEditSelection& selection);

// ---- Crossfades: derived from the clips on every call.
std::vector<CrossfadeLink> detectCrossfadeLinks(const MiniDawEditorState& state);
std::optional<ClipCrossfadeRole> crossfadeRole(const MiniDawEditorState& state, const Uuid& clipId, int trackIndex);
std::optional<double> intendedCrossfadeLength(const MiniDawEditorState& state, const Uuid& clipId, int trackIndex);
/// An edge drag of a linked crossfade; one coalesced undo step "Audio Editor · crossfade length".
void resizeLinkedCrossfade(MiniDawEditorState& state, int trackIndex, Uuid clipId, double newLength,
                           MiniDawClipEdit::CrossfadeEdge moving);
/// Keeps a crossfade alive after a clip was placed; records nothing (the move does).
void maintainCrossfadeAfterSlide(MiniDawEditorState& state, int trackIndex, Uuid movedClipId,
                                 std::optional<double> preferredLength);
/// A crossfade over lo…hi between two clips of one channel with the step "Audio Editor · crossfade";
/// false (nothing changed) when the range is under 15 ms or joins no pair.
bool applyCrossfadeFromRange(MiniDawEditorState& state, double lo, double hi);

/// Opens the fade prompt, seeded from the selected clip on the selected channel (else Linear).
void openFadePrompt(MiniDawEditorState& state);
/// The fade prompt's Apply: the chosen shape on the selected clip, both fades as long as the time
/// selection when there is one (at least 15 ms).
void applyFadePrompt(MiniDawEditorState& state);

} // namespace qv::audioeditor
