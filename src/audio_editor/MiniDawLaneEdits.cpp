/*
 * Carries out what the user does on a lane and its clips. The selection, hover and ghost functions
 * write fields of the editor state directly and signal with touch(). Changes to the session itself
 * go through updateClip and insertDuplicateOf, or are made on a copy that setSession or
 * commitChange takes back. During a drag previewClipDrag only moves the ghost; finishClipDrag then
 * removes it and makes either a copy or, through relocateClip, a move.
 */
#include "audio_editor/MiniDawLaneEdits.h"

#include "audio_editor/MiniDawClipOps.h"
#include "audio_editor/MiniDawCommands.h"
#include "audio_editor/StatusText.h"
#include "model/audio_editor/MiniDawCrossfade.h"
#include "platform/core/Date.h"
#include "store/document/ShowDocument.h"

#include <algorithm>
#include <cmath>

namespace qv::audioeditor {

namespace {

constexpr double kTouchTolerance = 0.0001; // a clip this close to a range still touches it

// Doubles as the bounds check of the functions below: null means that the index names no channel.
// The pointer leads into the session's own track list, so don't keep it across a change of the
// session.
const MiniDawTrack* laneChannel(const MiniDawEditorState& state, int trackIndex) {
    const auto& tracks = state.session().tracks;
    return trackIndex >= 0 && trackIndex < int(tracks.size()) ? &tracks[std::size_t(trackIndex)] : nullptr;
}

/// Both ends of the shown range lie within 1.5 px of lo and hi: a repeat of what is shown.
bool repeatsShownRange(const MiniDawEditorState& state, double lo, double hi) {
    if (!state.editSelection) return false;
    // At 100 px/s this is 0.015 s. The floor of 1 px/s rules out a division by zero and keeps the
    // tolerance at 1.5 s or less.
    const double tolerance = 1.5 / std::max(1.0, state.pixelsPerSecond);
    return std::abs(state.editSelection->lo() - lo) < tolerance && std::abs(state.editSelection->hi() - hi) < tolerance;
}

// Needed before the ends are ordered: std::min and std::max may return or drop a NaN depending on
// the argument order.
bool bothFinite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// The sort is stable, so clips with the same start keep their order; a clip just appended from
// another channel comes after those already there.
void sortChannelClips(MiniDawTrack& track) {
    std::stable_sort(track.clips.begin(), track.clips.end(),
                     [](const MiniDawClip& x, const MiniDawClip& y) { return x.timelineStart < y.timelineStart; });
}

} // namespace

// The scope decides: a clip range shows on its own clip and on clips of that lane it reaches, a
// channel range on the clips it touches in its lane, and the remaining scope on touched clips of
// every lane.
std::optional<MiniDawEditSelection> selectionOnClip(const std::optional<MiniDawEditSelection>& selection,
                                                    const MiniDawClip& clip, int trackIndex) {
    if (!selection) return std::nullopt;
    const double lo = selection->lo(), hi = selection->hi();
    // Ends that merely meet count as touching: a clip from 10 to 14 s touches a range from 14 to
    // 16 s, as 14 >= 13.9999.
    const bool touches = clip.timelineStart + clip.duration >= lo - kTouchTolerance &&
                         clip.timelineStart <= hi + kTouchTolerance;
    bool shown = false;
    if (const auto* c = std::get_if<MiniDawEditSelection::Clip>(&selection->scope)) {
        // The clip that owns the range shows it even where the range lies outside the clip. Its
        // neighbours need contact and a range of at least kPointSelection, so a mere point stays
        // with its owner.
        shown = c->trackIndex == trackIndex && (c->clipId == clip.id || (touches && hi - lo >= kPointSelection));
    } else if (const auto* c = std::get_if<MiniDawEditSelection::Channel>(&selection->scope)) {
        shown = c->trackIndex == trackIndex && touches;
    } else {
        shown = touches;
    }
    return shown ? selection : std::nullopt;
}

void selectChannel(MiniDawEditorState& state, int trackIndex) {
    const MiniDawTrack* track = laneChannel(state, trackIndex);
    if (!track || state.selectedTrackId == track->id) return;
    state.selectedTrackId = track->id;
    state.touch();
}

// Unlike selectChannel, this signals a change even when the channel is already selected.
void pressLane(MiniDawEditorState& state, int trackIndex) {
    const MiniDawTrack* track = laneChannel(state, trackIndex);
    if (!track) return;
    leaveTextEntry(state);
    state.selectedTrackId = track->id;
    state.touch();
}

void selectLaneRange(MiniDawEditorState& state, int trackIndex, double a, double b) {
    if (!laneChannel(state, trackIndex) || !bothFinite(a, b)) return;
    // A sweep may run leftwards: from 8 back to 5 s it is stored as 5…8.
    const double lo = std::min(a, b), hi = std::max(a, b);
    if (repeatsShownRange(state, lo, hi)) return;
    state.editSelection = MiniDawEditSelection{MiniDawEditSelection::Channel{trackIndex}, lo, hi};
    state.selectedFade.reset();
    state.touch();
}

// Only the lane is checked; the clip id is stored without being looked up. Range and fade
// selections stay as they are, so callers that want them gone reset them themselves.
bool selectClip(MiniDawEditorState& state, int trackIndex, const Uuid& clipId) {
    const MiniDawTrack* track = laneChannel(state, trackIndex);
    if (!track) return false;
    state.selectedTrackId = track->id;
    state.selectedClipId = clipId;
    state.touch();
    return true;
}

void clickClip(MiniDawEditorState& state, int trackIndex, const Uuid& clipId) {
    if (!laneChannel(state, trackIndex)) return;
    leaveTextEntry(state);
    selectClip(state, trackIndex, clipId);
    state.selectedFade.reset();
}

void selectClipRange(MiniDawEditorState& state, int trackIndex, const Uuid& clipId, double a, double b) {
    if (!laneChannel(state, trackIndex) || !bothFinite(a, b)) return;
    const double lo = std::min(a, b), hi = std::max(a, b);
    if (repeatsShownRange(state, lo, hi)) return;
    selectClip(state, trackIndex, clipId);
    state.selectedFade.reset();
    state.editSelection = MiniDawEditSelection{MiniDawEditSelection::Clip{trackIndex, clipId}, lo, hi};
}

void selectClipFade(MiniDawEditorState& state, int trackIndex, const Uuid& clipId, MiniDawFadeSide side) {
    if (!selectClip(state, trackIndex, clipId)) return;
    // The counterpart of the two range functions above, which drop the fade selection when they
    // set a range.
    state.editSelection.reset();
    state.selectedFade = SelectedFade{trackIndex, clipId, side};
    state.statusLocal = side == MiniDawFadeSide::fadeIn ? "Fade in selected · Delete removes · drag edge to resize"
                                                        : "Fade out selected · Delete removes · drag edge to resize";
}

void noteCtrlHover(MiniDawEditorState& state, int trackIndex, bool held) {
    if (!laneChannel(state, trackIndex)) return;
    if (held) {
        if (state.ctrlVolumeTrackIndex == trackIndex) return;
        state.ctrlVolumeTrackIndex = trackIndex;
    } else {
        // Hover reports of two lanes may overlap: if lane 2 has taken over before lane 1 reports
        // its release, the late release finds 2 stored and changes nothing.
        if (state.ctrlVolumeTrackIndex != trackIndex) return;
        state.ctrlVolumeTrackIndex.reset();
    }
    state.touch();
}

void updateClipFromLane(MiniDawEditorState& state, int trackIndex, const Uuid& clipId,
                        const std::function<void(MiniDawClip&)>& mutate) {
    if (!laneChannel(state, trackIndex) || !mutate) return;
    // This comes before the session is copied, so the canvas is fitted to the clip as changed.
    updateClip(state, trackIndex, clipId, mutate);
    // The canvas only grows here; an Out the operator set stays where it is.
    MiniDawSession session = state.session();
    session.expandCanvasIfNeeded();
    if (!(session == state.session())) state.setSession(std::move(session));
}

void toggleLoop(MiniDawClip& clip, double sourceLength) {
    clip.loop = !clip.loop;
    // A file of unknown length keeps the clip as it is: an endless clip could be neither shown nor saved.
    if (clip.loop && std::isfinite(sourceLength) && sourceLength > 0) {
        // With a 4 s file, a 3 s clip grows to 8 s and a 10 s clip stays at 10 s. Switching the
        // loop off leaves the duration alone, so toggling twice does not bring the 3 s back.
        clip.duration = std::max(clip.duration, 2 * sourceLength);
    }
}

void toggleClipLoop(MiniDawEditorState& state, int trackIndex, const Uuid& clipId) {
    const MiniDawClip* clip = state.session().findClip(trackIndex, clipId);
    if (!clip) return;
    // Looked up first and captured by value, so the change does not depend on `clip`, which points
    // into a session that the edit may replace.
    const double file = sourceDuration(state, clip->filePath);
    updateClipFromLane(state, trackIndex, clipId, [file](MiniDawClip& c) { toggleLoop(c, file); });
}

void previewClipDrag(MiniDawEditorState& state, int trackIndex, const MiniDawClip& clip, double start,
                     double deltaY, bool copy) {
    if (!laneChannel(state, trackIndex) || !std::isfinite(start)) return;
    // finishClipDrag computes the destination with the same call, so the ghost shows the channel
    // the drop will use.
    const int destination =
        trackIndexForMove(state.trackHeights, int(state.session().tracks.size()), trackIndex, deltaY);
    const LiveClipDrag ghost{clip.name, clip.duration, start, destination, copy};
    if (state.liveClipDrag == ghost) return;
    state.liveClipDrag = ghost;
    state.touch();
}

void clearClipDrag(MiniDawEditorState& state) {
    if (!state.liveClipDrag) return;
    state.liveClipDrag.reset();
    state.touch();
}

void finishClipDrag(MiniDawEditorState& state, int trackIndex, double start, double deltaY, bool copy,
                    const MiniDawClip& before) {
    // Done before any check, so the ghost also disappears when the drop is refused.
    clearClipDrag(state);
    if (!laneChannel(state, trackIndex)) return;
    const int destination =
        trackIndexForMove(state.trackHeights, int(state.session().tracks.size()), trackIndex, deltaY);
    // A move takes only the id from `before` and works on the stored clip; a copy is made from
    // `before` itself.
    if (!copy) return relocateClip(state, before.id, trackIndex, destination, start);
    if (!laneChannel(state, destination)) return;
    // The status says where the copy landed, not where the pointer was.
    const double at = newClipStart(start, before.duration);
    insertDuplicateOf(state, before.id, destination, at, before,
                      printed("Alt copy → channel %d @ %.2fs · same file", destination + 1, at));
}

// The id is taken by value, so it stays valid even if the caller's id lives in the session being
// replaced.
void relocateClip(MiniDawEditorState& state, Uuid clipId, int fromTrack, int toTrack, double start) {
    if (!laneChannel(state, fromTrack) || !laneChannel(state, toTrack)) return;
    const MiniDawClip* found = state.session().findClip(fromTrack, clipId);
    if (!found) return;
    const double at = newClipStart(start, found->duration);
    // Must be read before the move, while the state still has the clip at its old place.
    const std::optional<double> crossfade = intendedCrossfadeLength(state, clipId, fromTrack);

    MiniDawSession session = state.session();
    auto& source = session.tracks[std::size_t(fromTrack)].clips;
    // The copy holds the same clips as the session in which findClip just succeeded, so `it` can
    // be dereferenced without a check.
    const auto it = std::find_if(source.begin(), source.end(), [&](const MiniDawClip& c) { return c.id == clipId; });
    // Copied out first, because erasing from the source list destroys the element.
    MiniDawClip moved = *it;
    moved.timelineStart = at;
    std::string status;
    if (toTrack == fromTrack) {
        *it = std::move(moved);
        status = printed("Moved @ %.2fs", at);
    } else {
        source.erase(it);
        session.tracks[std::size_t(toTrack)].clips.push_back(std::move(moved));
        status = printed("Moved → channel %d @ %.2fs", toTrack + 1, at);
    }
    MiniDawTrack& destination = session.tracks[std::size_t(toTrack)];
    // Sorted first, so that the crossfade step gets the clips in time order with the moved one in
    // its new place.
    sortChannelClips(destination);
    // The clip keeps or re-forms its crossfade where it lands; the partner it left keeps its fade.
    MiniDawCrossfade::maintainAfterSlide(destination.clips, clipId, crossfade);
    session.expandCanvasIfNeeded();

    state.selectedClipId = clipId;
    // `destination` refers into `session`, so its id has to be read before the session is moved
    // away below. Selection and status are updated even when the clip lands where it was.
    state.selectedTrackId = destination.id;
    state.statusLocal = status;
    state.touch();
    commitChange(state, std::move(session), "Audio Editor · move clip"); // dropped where it was: no step
}

} // namespace qv::audioeditor
