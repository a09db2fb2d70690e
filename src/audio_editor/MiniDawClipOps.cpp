/*
 * Edits the clips of an editor state: fades, crossfades, duplicates, pastes, slices and range
 * deletes. The functions that edit clips copy the stored session, change the copy and hand it
 * back, so an early return leaves the stored clips as they were. commitChange drops an edit that
 * changes nothing and otherwise records one labelled step, while pastes and duplicates go through
 * commitEdit, which does not compare. Slicing and deleting share cutScope, which replaces the
 * clips of a scope by their pieces and reports what came out for the selection and status text.
 * Pointers and references into the copy end with the move that commits it, so names and lengths
 * are read before that.
 */
#include "audio_editor/MiniDawClipOps.h"

#include "audio_editor/MiniDawCommands.h"
#include "audio_editor/StatusText.h"
#include "model/json/JsonFwd.h"
#include "model/audio_editor/MiniDawClipEdit.h"
#include "platform/core/Date.h"
#include "store/core/LiveSound.h"
#include "store/core/ViewServices.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::audioeditor {

namespace {

constexpr double kTouch = 0.0005; // closer than this counts as the same time
constexpr double kSlicePieceSlack = 0.03; // a piece this close to both range ends is the range's own

bool validTrack(const MiniDawSession& session, int trackIndex) {
    return trackIndex >= 0 && trackIndex < int(session.tracks.size());
}

// The sort is stable, so clips with equal starts keep their order, and a clip just appended lands
// behind those that start at the same time.
void sortByStart(MiniDawTrack& track) {
    std::stable_sort(track.clips.begin(), track.clips.end(),
                     [](const MiniDawClip& x, const MiniDawClip& y) { return x.timelineStart < y.timelineStart; });
}

/// Selection ids that no longer name a clip are dropped (a cut piece gets a fresh id).
void forgetVanishedClip(MiniDawEditorState& state) {
    // The lookup falls back on the clip named by the edit selection, so an old id would survive
    // while that clip resolves. deleteSelectionRange therefore clears the edit selection before it
    // calls this.
    if (state.selectedClipId && !resolvedSelectedClip(state)) state.selectedClipId.reset();
}

/// Commits an edited session: canvas and automatic Out follow the content, the edit time is stamped.
void commitEdit(MiniDawEditorState& state, MiniDawSession session) {
    // Nothing is compared here, so the edit time is stamped even for equal content. No undo label
    // is passed either; insertDuplicateOf opens its step with beginEdit before it gets here.
    session.expandCanvasIfNeeded();
    session.modifiedAt = Date::now();
    state.setSession(std::move(session));
}

/// An edit of the clips with its one undo step; false (nothing recorded) when it changes nothing.
bool commitClipEdit(MiniDawEditorState& state, MiniDawSession session, const std::string& label) {
    // The canvas is adjusted before commitChange compares, so its change belongs to the same undo
    // step as the clips.
    session.expandCanvasIfNeeded();
    return commitChange(state, std::move(session), label);
}

/// The channels a selection covers, with the scope's clip when it names one.
struct ScopeTracks {
    int first = 0;
    int last = -1; // inclusive; empty when last < first
    std::optional<Uuid> clipId;
};

// The indices are passed on unchecked; cutScope tests them. An empty session gives 0 to -1 for the
// all-channels scope, which is an empty run and not an error.
ScopeTracks scopeTracks(const MiniDawSession& session, const MiniDawEditSelection& selection) {
    if (const auto* c = std::get_if<MiniDawEditSelection::Clip>(&selection.scope))
        return {c->trackIndex, c->trackIndex, c->clipId};
    if (const auto* c = std::get_if<MiniDawEditSelection::Channel>(&selection.scope))
        return {c->trackIndex, c->trackIndex, {}};
    return {0, int(session.tracks.size()) - 1, {}};
}

/// What cutting a selection's scope did.
struct ScopeCut {
    // clipGone also covers a clip scope whose channel index is out of range; channelGone is left
    // for a scope that names a channel alone.
    enum class Outcome { done, clipGone, channelGone };
    Outcome outcome = Outcome::done;
    /// Every piece cut out, clip by clip in stored order, each clip's pieces in timeline order.
    std::vector<MiniDawClip> pieces;
    /// The clips the scope's channels hold afterwards (an untouched clip counts once).
    int clipsAfter = 0;
};

/// Replaces each clip of the scope by `cut(clip)`, each channel then sorted by start.
template <class Cut>
ScopeCut cutScope(MiniDawSession& session, const MiniDawEditSelection& selection, Cut cut) {
    const ScopeTracks scope = scopeTracks(session, selection);
    const bool inRange = scope.first >= 0 && scope.last < int(session.tracks.size());
    // This test comes before the plain range test so that a clip scope with a bad channel reports
    // clipGone, which is the outcome the callers show a message for. The range is checked first
    // within it, so findClip never gets a bad index.
    if (scope.clipId && (!inRange || !session.findClip(scope.first, *scope.clipId))) return {ScopeCut::Outcome::clipGone};
    if (!inRange) return {ScopeCut::Outcome::channelGone};
    ScopeCut done;
    for (int t = scope.first; t <= scope.last; ++t) {
        auto& track = session.tracks[std::size_t(t)];
        std::vector<MiniDawClip> result;
        for (const auto& clip : track.clips) {
            // Clips beside the named one are carried over unchanged. They count in clipsAfter but
            // are not added to pieces.
            if (scope.clipId && clip.id != *scope.clipId) {
                result.push_back(clip);
                continue;
            }
            // An empty result removes the clip. The pieces are copied into `done` as well, so
            // callers can still read them after the session has been moved away.
            std::vector<MiniDawClip> replaced = cut(clip);
            done.pieces.insert(done.pieces.end(), replaced.begin(), replaced.end());
            result.insert(result.end(), replaced.begin(), replaced.end());
        }
        track.clips = std::move(result);
        // Pieces are stored in place of their clip, which can break the order when clips overlap:
        // pieces starting at 0, 4 and 6 s followed by a clip at 5 s need that clip moved between
        // the last two.
        sortByStart(track);
        done.clipsAfter += int(track.clips.size());
    }
    return done;
}

// Stands for a source whose length is not known; as an upper limit it never binds.
constexpr double kNoLength = std::numeric_limits<double>::infinity();

} // namespace

bool commitChange(MiniDawEditorState& state, MiniDawSession edited, const std::string& label,
                  std::optional<std::string> coalesceKey) {
    // The comparison comes before the time stamp, since a fresh stamp could make an unchanged
    // session look edited. On false nothing is written, and the caller decides what status to
    // show.
    if (edited == state.session()) return false;
    edited.modifiedAt = Date::now();
    state.writeEdit(std::move(edited), label, std::move(coalesceKey));
    return true;
}

// Looks for the selected clip id in all channels, because the clip may have changed channel. When
// that finds nothing, the clip scope of the edit selection is tried, in its own channel only.
std::optional<ResolvedClip> resolvedSelectedClip(const MiniDawEditorState& state) {
    const auto& tracks = state.session().tracks;
    const auto scan = [&](int t, const Uuid& id) -> std::optional<ResolvedClip> {
        const auto& clips = tracks[std::size_t(t)].clips;
        for (std::size_t c = 0; c < clips.size(); ++c)
            if (clips[c].id == id) return ResolvedClip{t, int(c), clips[c]};
        return std::nullopt;
    };
    if (state.selectedClipId) {
        for (int t = 0; t < int(tracks.size()); ++t)
            if (auto found = scan(t, *state.selectedClipId)) return found;
    }
    if (state.editSelection) {
        if (const auto* c = std::get_if<MiniDawEditSelection::Clip>(&state.editSelection->scope))
            if (c->trackIndex >= 0 && c->trackIndex < int(tracks.size())) return scan(c->trackIndex, c->clipId);
    }
    return std::nullopt;
}

// This lookup can write: when the selected id names no channel, it makes sure of four tracks,
// stores the session and selects the first channel, so the returned 0 agrees with the selection.
int resolvedTrackIndex(MiniDawEditorState& state) {
    const auto& tracks = state.session().tracks;
    if (state.selectedTrackId) {
        for (int t = 0; t < int(tracks.size()); ++t)
            if (tracks[std::size_t(t)].id == *state.selectedTrackId) return t;
    }
    MiniDawSession session = state.session();
    session.ensureFourTracks();
    state.setSession(session);
    state.selectedTrackId =
        state.session().tracks.empty() ? std::nullopt : std::optional<Uuid>(state.session().tracks.front().id);
    state.touch();
    return 0;
}


// Unlike commitChange, this writes without comparing, so calling it with a mutation that does
// nothing still reaches writeEdit. The coalescing key holds the clip's id, which keeps the edits
// of two clips apart. Fades are capped after the mutation, so callers may set lengths that are too
// long for the clip.
void updateClip(MiniDawEditorState& state, int trackIndex, Uuid clipId, const std::function<void(MiniDawClip&)>& mutate) {
    MiniDawSession session = state.session();
    MiniDawClip* clip = session.findClip(trackIndex, clipId);
    if (!clip) return;
    mutate(*clip);
    MiniDawClipEdit::capFades(*clip);
    // Recorded after the whole burst of one event, so its steps coalesce behind the first.
    state.writeEdit(std::move(session), "Audio Editor · clip", "daw-clip-" + clipId.string(),
                    MiniDawEditorState::UndoAt::nextTurn);
}

void removeClip(MiniDawEditorState& state, int trackIndex, Uuid clipId) {
    MiniDawSession session = state.session();
    if (trackIndex < 0 || trackIndex >= int(session.tracks.size())) return;
    auto& clips = session.tracks[std::size_t(trackIndex)].clips;
    // remove_if shifts clips in the local copy only; the stored session is untouched until
    // commitChange.
    const auto gone = std::remove_if(clips.begin(), clips.end(), [&](const MiniDawClip& c) { return c.id == clipId; });
    // The selection is dropped even when the channel does not hold the clip, which is why that
    // path still calls touch() before it returns.
    if (state.selectedClipId == clipId) state.selectedClipId.reset();
    if (gone == clips.end()) {
        state.touch();
        return;
    }
    clips.erase(gone, clips.end());
    commitChange(state, std::move(session), "Audio Editor · delete clip");
}

// The selected fade is cleared and announced before the clip is looked up, so this happens even
// when the clip is gone.
void removeFade(MiniDawEditorState& state, int trackIndex, Uuid clipId, MiniDawFadeSide side) {
    state.selectedFade.reset();
    state.touch();
    MiniDawSession session = state.session();
    MiniDawClip* clip = session.findClip(trackIndex, clipId);
    if (!clip) return;
    // Each fade may take at most 49 % of the clip, so two of them cannot meet. On a 2 s clip a
    // remaining fade of 1.5 s becomes 0.98 s; a negative duration gives a cap of 0.
    const double cap = std::max(0.0, clip->duration * 0.49);
    const bool fadeIn = side == MiniDawFadeSide::fadeIn;
    (fadeIn ? clip->fadeIn : clip->fadeOut) = 0;
    double& other = fadeIn ? clip->fadeOut : clip->fadeIn;
    other = std::min(other, cap);
    MiniDawClipEdit::capFades(*clip);
    state.statusLocal = fadeIn ? "Fade in removed" : "Fade out removed";
    // A step only when a fade was there to remove.
    commitChange(state, std::move(session), fadeIn ? "Audio Editor · remove fade in" : "Audio Editor · remove fade out");
}

// Fills the prompt from the selected clip, which must lie in the selected channel. Without such a
// clip the shape falls back to linear and the two length fields keep their earlier values.
void openFadePrompt(MiniDawEditorState& state) {
    MiniDawFadeShape shape = MiniDawFadeShape::linear;
    const MiniDawSession& session = state.session();
    if (state.selectedTrackId && state.selectedClipId) {
        for (const MiniDawTrack& track : session.tracks) {
            if (track.id != *state.selectedTrackId) continue;
            for (const MiniDawClip& clip : track.clips) {
                if (clip.id != *state.selectedClipId) continue;
                shape = clip.fadeShape;
                state.fadePromptIn = clip.fadeIn;
                state.fadePromptOut = clip.fadeOut;
            }
        }
    }
    // applyCrossfadeFromRange reads this shape too, so opening the prompt also sets the shape of
    // the next crossfade.
    state.fadePromptShape = shape;
    state.showFadePrompt = true;
    state.touch();
}

void applyFadePrompt(MiniDawEditorState& state) {
    const MiniDawSession& session = state.session();
    int trackIndex = -1;
    for (int t = 0; t < int(session.tracks.size()); ++t) {
        if (state.selectedTrackId && session.tracks[std::size_t(t)].id == *state.selectedTrackId) trackIndex = t;
    }
    // Only a clip that is there gets a shape; anything else says what to do instead.
    if (trackIndex < 0 || !state.selectedClipId ||
        !session.findClip(trackIndex, *state.selectedClipId)) {
        state.statusLocal = "Select a clip first · Ctrl+F";
        state.touch();
        return;
    }
    // Stays empty without a selection or with one under 15 ms, and the fade times are then left
    // alone. A 0.017 s selection is raised to 0.02 s; one of 0.5 s is used as it is, for both
    // fades, and updateClip caps the result.
    std::optional<double> length;
    if (state.editSelection) {
        const double span = std::abs(state.editSelection->b - state.editSelection->a);
        if (span >= 0.015) length = std::max(span, 0.02);
    }
    const MiniDawFadeShape shape = state.fadePromptShape;
    updateClip(state, trackIndex, *state.selectedClipId,
               [&](MiniDawClip& clip) { clip.applyFadeShape(shape, length, length); });
    const std::string name(json::toRaw(shape));
    state.statusLocal = length ? "Shape " + name + printed(" · times from selection (%.2fs)", *length)
                                : "Shape " + name + " · edge times unchanged · drag corners or select a range";
    state.touch();
}

// Finds the lane whose centre is nearest to the start lane's centre moved by deltaY. An invalid
// `from` or a deltaY that is not finite gives 0. Four lanes are laid out whatever trackCount is,
// so the result lies in 0…3.
int trackIndexForMove(const std::vector<double>& trackHeights, int trackCount, int from,
                                      double deltaY) {
    if (from < 0 || from >= trackCount || !std::isfinite(deltaY)) return 0;
    const auto height = [&](int i) { return i < int(trackHeights.size()) ? trackHeights[std::size_t(i)] : 100.0; };
    // Lanes without a stored height count as 100 px, with 4 px between lanes. With four such lanes
    // the centres are 50, 154, 258 and 362, so a drag from lane 1 by 60 px reaches 214 and picks
    // lane 2 (44 px away against 60).
    double centres[4];
    double top = 0;
    for (int i = 0; i < 4; ++i) {
        centres[i] = top + height(i) / 2;
        top += height(i) + 4;
    }
    const double y = centres[std::min(from, 3)] + deltaY;
    int best = 0;
    for (int i = 1; i < 4; ++i) {
        // The strict comparison keeps the upper lane on a tie: 206 lies 52 px from both 154 and
        // 258 and stays in lane 1.
        if (std::abs(y - centres[i]) < std::abs(y - centres[best])) best = i;
    }
    return best;
}

double sourceDuration(const MiniDawEditorState& state, const std::string& path) {
    if (path.empty()) return kNoLength;
    // A length of 0.05 s or less, or one that is not a number, counts as unknown and sets no limit
    // on the clip.
    const double d = state.store.services.live().duration(path);
    return d > 0.05 ? d : kNoLength;
}

// Links are not stored: each call derives them from the clips as they are now, so a result is out
// of date once a clip changes.
std::vector<CrossfadeLink> detectCrossfadeLinks(const MiniDawEditorState& state) {
    return MiniDawCrossfade::detect(state.session().tracks);
}

std::optional<ClipCrossfadeRole> crossfadeRole(const MiniDawEditorState& state, const Uuid& clipId, int trackIndex) {
    return MiniDawCrossfade::role(detectCrossfadeLinks(state), clipId, trackIndex);
}

std::optional<double> intendedCrossfadeLength(const MiniDawEditorState& state, const Uuid& clipId, int trackIndex) {
    return MiniDawCrossfade::intendedLength(state.session().tracks, clipId, trackIndex);
}

// The clip may be either side of the crossfade, and `moving` says which edge is dragged. Nothing
// happens without a link in this channel or with a length that is not finite.
void resizeLinkedCrossfade(MiniDawEditorState& state, int trackIndex, Uuid clipId, double newLength,
                                           MiniDawClipEdit::CrossfadeEdge moving) {
    if (!std::isfinite(newLength)) return;
    const auto links = detectCrossfadeLinks(state);
    const auto link = std::find_if(links.begin(), links.end(), [&](const CrossfadeLink& l) {
        // The first link in detection order that names the clip is taken, which matters for a clip
        // with a crossfade at both ends.
        return (l.outClipId == clipId || l.inClipId == clipId) && l.outTrack == trackIndex;
    });
    if (link == links.end()) return;
    MiniDawSession session = state.session();
    MiniDawClip* out = session.findClip(link->outTrack, link->outClipId);
    MiniDawClip* in = session.findClip(link->inTrack, link->inClipId);
    if (!out || !in) return;
    MiniDawCrossfade::resize(*out, *in, newLength, moving, sourceDuration(state, out->filePath), sourceDuration(state, in->filePath));
    // The status says what was applied: the fitted fade, not the length asked for.
    const double applied = out->fadeOut;
    session.expandCanvasIfNeeded();
    // `out` and `in` point into this session and must not be read after the move. The fixed key
    // lets the steps of one drag coalesce.
    commitChange(state, std::move(session), "Audio Editor · crossfade length", "daw-xfade-resize");
    state.statusLocal = printed("Crossfade %.2fs · linked A|B", applied);
    state.touch();
}

void maintainCrossfadeAfterSlide(MiniDawEditorState& state, int trackIndex, Uuid movedClipId,
                                                 std::optional<double> preferredLength) {
    MiniDawSession session = state.session();
    if (trackIndex < 0 || trackIndex >= int(session.tracks.size())) return;
    // The result is stored only when the crossfade was adjusted. It goes through setSession and
    // not commitChange, so this function passes no undo label and stamps no edit time.
    if (MiniDawCrossfade::maintainAfterSlide(session.tracks[std::size_t(trackIndex)].clips, movedClipId,
                                             preferredLength)) {
        state.setSession(std::move(session));
    }
}

// The ends may come in either order. False means that no crossfade was made: the range is not
// finite or under 15 ms, or no two different clips were found for it. True is also returned when
// the same crossfade was there already.
bool applyCrossfadeFromRange(MiniDawEditorState& state, double lo, double hi) {
    if (!std::isfinite(lo) || !std::isfinite(hi) || std::max(lo, hi) - std::min(lo, hi) < 0.015) return false;
    const auto& tracks = state.session().tracks;
    std::optional<int> channel;
    if (state.editSelection) {
        if (const auto* c = std::get_if<MiniDawEditSelection::Clip>(&state.editSelection->scope)) channel = c->trackIndex;
        if (const auto* c = std::get_if<MiniDawEditSelection::Channel>(&state.editSelection->scope)) {
            channel = c->trackIndex;
        }
    }
    std::optional<MiniDawClipEdit::CrossfadePair> pair;
    if (channel) {
        // A selection on a clip or channel limits the search to that channel, even if another one
        // would have a pair. Otherwise the channels are tried from the top and the first pair
        // wins.
        pair = MiniDawClipEdit::crossfadePair(tracks, lo, hi, channel);
    } else {
        for (int t = 0; t < int(tracks.size()) && !pair; ++t) pair = MiniDawClipEdit::crossfadePair(tracks, lo, hi, t);
    }
    if (!pair || pair->outClipId == pair->inClipId) return false;
    MiniDawSession session = state.session();
    MiniDawClip* out = session.findClip(pair->outTrack, pair->outClipId);
    MiniDawClip* in = session.findClip(pair->inTrack, pair->inClipId);
    if (!out || !in) return false;
    const MiniDawFadeShape shape = state.fadePromptShape;
    MiniDawClipEdit::applyCrossfadeAtSelection(*out, *in, std::min(lo, hi), std::max(lo, hi), shape,
                                               sourceDuration(state, out->filePath), sourceDuration(state, in->filePath));
    // The names are copied because `out` and `in` dangle once the session is moved into
    // commitChange, and the status text needs them after that.
    const std::string outName = out->name, inName = in->name;
    state.selectedClipId = pair->inClipId;
    if (pair->inTrack >= 0 && pair->inTrack < int(session.tracks.size())) {
        state.selectedTrackId = session.tracks[std::size_t(pair->inTrack)].id;
    }
    // The same crossfade again is applied already: no step.
    commitChange(state, std::move(session), "Audio Editor · crossfade");
    state.statusLocal = printed("Crossfade %.2fs · selection · ", std::abs(hi - lo)) + "“" + outName + "” → “" + inName +
                         "” · " + std::string(json::toRaw(shape));
    state.touch();
    return true;
}

double newClipStart(double at, double duration) {
    // A clip of length 10 can start no later than 10 s before the canvas limit. One longer than
    // the canvas starts at 0, since the outer max keeps the upper bound from falling below clamp's
    // lower bound. A duration that is not finite counts as 0.
    const double latest = std::max(MiniDawSession::maxCanvasSeconds - (std::isfinite(duration) ? duration : 0.0), 0.0);
    return std::isfinite(at) ? std::clamp(at, 0.0, latest) : 0.0;
}

MiniDawClip newClipCopy(const MiniDawClip& source, double at) {
    MiniDawClip copy = source;
    // Clips are looked up by id, so a copy with the source's id would be confused with it.
    copy.id = Uuid::random();
    copy.timelineStart = newClipStart(at, copy.duration);
    const double cap = std::max(0.0, 0.49 * copy.duration);
    copy.fadeIn = std::min(copy.fadeIn, cap);
    copy.fadeOut = std::min(copy.fadeOut, cap);
    return copy;
}

// The clip is stored as given: its id and start are not renewed here, so the id must not be in the
// session already.
void insertPastedClip(MiniDawEditorState& state, int trackIndex, MiniDawClip clip) {
    MiniDawSession session = state.session();
    if (!validTrack(session, trackIndex)) return;
    auto& track = session.tracks[std::size_t(trackIndex)];
    // The id, name and start are read before the clip is moved into the channel. The bad-channel
    // test above comes first, so the selection never points at a clip that was not inserted.
    state.selectedClipId = clip.id;
    state.selectedTrackId = track.id;
    state.statusLocal =
        printed("Pasted “%s” @ %.2fs · channel %d", clip.name.c_str(), clip.timelineStart, trackIndex + 1);
    track.clips.push_back(std::move(clip));
    sortByStart(track);
    commitEdit(state, std::move(session));
}

// A preferred clip is returned without a look at the session. Otherwise the named channel is
// searched first and then all of them, in case the clip has moved to another channel.
std::optional<MiniDawClip> duplicateSource(const MiniDawEditorState& state, const Uuid& clipId, int trackIndex,
                                           const std::optional<MiniDawClip>& preferred) {
    if (preferred) return preferred;
    MiniDawSession session = state.session();
    if (const MiniDawClip* clip = session.findClip(trackIndex, clipId)) return *clip;
    for (int t = 0; t < int(session.tracks.size()); ++t)
        if (const MiniDawClip* clip = session.findClip(t, clipId)) return *clip;
    return std::nullopt;
}

void insertDuplicate(MiniDawEditorState& state, const MiniDawClip& source, int trackIndex, double at,
                     const std::string& status) {
    MiniDawSession session = state.session();
    if (!validTrack(session, trackIndex)) return;
    auto& track = session.tracks[std::size_t(trackIndex)];
    MiniDawClip copy = newClipCopy(source, at);
    state.selectedClipId = copy.id;
    state.selectedTrackId = track.id;
    // The clipboard gets the source as it was, with its own id and uncapped fades, while the
    // channel index is that of the copy's target.
    state.clipClipboard = source;
    state.clipClipboardTrackIndex = trackIndex;
    state.statusLocal = status;
    track.clips.push_back(std::move(copy));
    sortByStart(track);
    commitEdit(state, std::move(session));
}

void insertDuplicateOf(MiniDawEditorState& state, Uuid clipId, int trackIndex, double at,
                       const std::optional<MiniDawClip>& preferLive, const std::string& status) {
    // Channel and source are both checked before beginEdit, so a request that cannot be met opens
    // no undo step.
    if (!validTrack(state.session(), trackIndex)) return;
    const auto source = duplicateSource(state, clipId, trackIndex, preferLive);
    if (!source) return;
    state.beginEdit("Audio Editor · duplicate");
    insertDuplicate(state, *source, trackIndex, at, status);
}

void sliceAtSelection(MiniDawEditorState& state, const MiniDawEditSelection& selection) {
    // The bounds are copied at once: `selection` may refer to the state's own edit selection,
    // which is replaced or cleared further down.
    const double lo = selection.lo(), hi = selection.hi();
    MiniDawSession session = state.session();
    // With `true`, split() keeps the part between lo and hi as a piece of its own;
    // deleteSelectionRange passes `false` to drop it.
    const ScopeCut cut = cutScope(session, selection, [&](const MiniDawClip& clip) {
        return MiniDawClipEdit::split(clip, lo, hi, true);
    });
    if (cut.outcome != ScopeCut::Outcome::done) {
        if (cut.outcome == ScopeCut::Outcome::clipGone) state.statusLocal = "Selection clip gone · re-select then Ctrl+E";
        state.editSelection.reset();
        state.touch();
        return;
    }
    // When no cut falls inside a clip, the session compares equal, no step is recorded and the
    // selection stays so the user can adjust it.
    if (!commitClipEdit(state, std::move(session), "Audio Editor · slice")) {
        state.statusLocal = "No clip to slice in the selection · Ctrl+E";
        state.touch();
        return;
    }
    if (const auto* c = std::get_if<MiniDawEditSelection::Clip>(&selection.scope)) {
        // The piece the range cut out stays selected, so a second Ctrl+E or a delete acts on it at once; a
        // point split selects the left piece at the cut.
        const bool range = hi - lo >= kPointSelection;
        // Both ends must lie within 0.03 s of the range: for a range of 2 to 4 s a piece from 2.02
        // to 3.99 s matches. If the range reaches past the clip's end, say a clip ending at 3 s,
        // no piece matches and the branch for the left piece is taken.
        const auto middle = std::find_if(cut.pieces.begin(), cut.pieces.end(), [&](const MiniDawClip& p) {
            return range && std::abs(p.timelineStart - lo) <= kSlicePieceSlack && std::abs(p.end() - hi) <= kSlicePieceSlack;
        });
        if (middle != cut.pieces.end()) {
            state.selectedClipId = middle->id;
            state.editSelection = MiniDawEditSelection{MiniDawEditSelection::Clip{c->trackIndex, middle->id}, lo, hi};
        } else {
            // front() needs at least one piece. The scope's clip was found, so this rests on
            // split() returning something for it when the middle is kept.
            const Uuid left = cut.pieces.front().id;
            // The selection shrinks to a point at the cut: the range's start, or the midpoint of a
            // selection too short to count as a range.
            const double at = range ? lo : (lo + hi) / 2;
            state.selectedClipId = left;
            state.editSelection = MiniDawEditSelection{MiniDawEditSelection::Clip{c->trackIndex, left}, at, at};
        }
        state.statusLocal = printed(range ? "Sliced → %d clips · Ctrl+E" : "Split → %d clips · Ctrl+E",
                                    int(cut.pieces.size()));
    } else if (const auto* g = std::get_if<MiniDawEditSelection::Channel>(&selection.scope)) {
        // Here the count covers the whole channel, untouched clips included, whereas the clip
        // message above counts the pieces of that one clip.
        state.statusLocal = printed("Sliced channel %d · %d pieces · Ctrl+E", g->trackIndex + 1, cut.clipsAfter);
    } else {
        state.statusLocal = printed("Sliced all channels · %d pieces · Ctrl+E", cut.clipsAfter);
    }
    state.touch();
    forgetVanishedClip(state);
}

void deleteSelectionRange(MiniDawEditorState& state, const MiniDawEditSelection& selection) {
    const double lo = selection.lo(), hi = selection.hi();
    MiniDawSession session = state.session();
    // The 0.5 ms slack absorbs small rounding differences: a clip from 1.0000 to 3.0000 s goes
    // entirely under a range of 1.0004 to 2.9997 s, so no sliver is left at either end.
    const ScopeCut cut = cutScope(session, selection, [&](const MiniDawClip& clip) -> std::vector<MiniDawClip> {
        // A clip wholly inside the range goes; split() hands such a clip back unchanged.
        if (lo <= clip.timelineStart + kTouch && hi >= clip.end() - kTouch) return {};
        return MiniDawClipEdit::split(clip, lo, hi, false);
    });
    // A vanished target clears the selection, as it can no longer apply. A vanished channel does
    // so without a message.
    if (cut.outcome != ScopeCut::Outcome::done) {
        if (cut.outcome == ScopeCut::Outcome::clipGone) state.statusLocal = "Selection clip gone · re-select";
        state.editSelection.reset();
        state.touch();
        return;
    }
    if (!commitClipEdit(state, std::move(session), "Audio Editor · delete selection")) {
        state.statusLocal = "No clip audio in the selection to delete";
        state.touch();
        return;
    }
    const bool allTracks = std::holds_alternative<MiniDawEditSelection::AllTracks>(selection.scope);
    // On one clip or channel the first piece left is selected; across all channels the selection stays.
    if (!allTracks) {
        // Clips that the range did not touch are among the pieces too, so on a channel scope this
        // can be an earlier, unchanged clip. With nothing left the selection is cleared.
        state.selectedClipId = cut.pieces.empty() ? std::nullopt : std::optional<Uuid>(cut.pieces.front().id);
    }
    if (std::holds_alternative<MiniDawEditSelection::Clip>(selection.scope))
        state.statusLocal = printed("Deleted %.2fs–%.2fs on clip", lo, hi);
    else if (const auto* c = std::get_if<MiniDawEditSelection::Channel>(&selection.scope))
        state.statusLocal = printed("Deleted %.2fs–%.2fs · channel %d", lo, hi, c->trackIndex + 1);
    else
        state.statusLocal = printed("Deleted %.2fs–%.2fs on all tracks", lo, hi);
    // Cleared only after the status text is built, because `selection` may refer to this very
    // object.
    state.editSelection.reset();
    state.touch();
    // Matters for the all-channels case, where the selected clip may have been deleted or replaced
    // by pieces and no new one was chosen above.
    forgetVanishedClip(state);
}

} // namespace qv::audioeditor
