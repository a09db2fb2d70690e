#include "audio_editor/MiniDawClipOps.h"

#include "audio_editor/StatusText.h"
#include "model/MiniDawClipEdit.h"
#include "platform/core/Date.h"
#include "store/core/LiveSound.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::audioeditor {

namespace {

constexpr double kTouch = 0.0005; // closer than this counts as the same time

bool validTrack(const MiniDawSession& session, int trackIndex) {
    return trackIndex >= 0 && trackIndex < int(session.tracks.size());
}

void sortByStart(MiniDawTrack& track) {
    std::stable_sort(track.clips.begin(), track.clips.end(),
                     [](const MiniDawClip& x, const MiniDawClip& y) { return x.timelineStart < y.timelineStart; });
}

/// Selection ids that no longer name a clip are dropped (a cut piece gets a fresh id).
void forgetVanishedClip(MiniDawEditorState& state) {
    if (state.selectedClipId && !resolvedSelectedClip(state)) state.selectedClipId.reset();
}

/// Commits an edited session: canvas and automatic Out follow the content, the edit time is stamped.
void commitEdit(MiniDawEditorState& state, MiniDawSession session) {
    session.expandCanvasIfNeeded();
    session.modifiedAt = Date::now();
    state.setSession(std::move(session));
}

MiniDawClip copyWithFreshId(const MiniDawClip& source, double at) {
    MiniDawClip copy = source;
    copy.id = Uuid::random();
    copy.timelineStart = std::max(at, 0.0);
    const double cap = std::max(0.0, 0.49 * copy.duration);
    copy.fadeIn = std::min(copy.fadeIn, cap);
    copy.fadeOut = std::min(copy.fadeOut, cap);
    return copy;
}

/// The channels a selection covers, with the scope's clip when it names one.
struct ScopeTracks {
    int first = 0;
    int last = -1; // inclusive; empty when last < first
    std::optional<Uuid> clipId;
};

ScopeTracks scopeTracks(const MiniDawSession& session, const MiniDawEditSelection& selection) {
    if (const auto* c = std::get_if<MiniDawEditSelection::Clip>(&selection.scope))
        return {c->trackIndex, c->trackIndex, c->clipId};
    if (const auto* c = std::get_if<MiniDawEditSelection::Channel>(&selection.scope))
        return {c->trackIndex, c->trackIndex, {}};
    return {0, int(session.tracks.size()) - 1, {}};
}

/// Replaces each clip of the scope by `cut(clip)`; gives the number of pieces of the clips that changed,
/// or nothing when the scope's clip or channel is gone.
template <class Cut>
std::optional<int> cutScope(MiniDawSession& session, const MiniDawEditSelection& selection, Cut cut) {
    const ScopeTracks scope = scopeTracks(session, selection);
    if (scope.clipId && !session.findClip(scope.first, *scope.clipId)) return std::nullopt;
    if (scope.first < 0 || scope.last >= int(session.tracks.size())) return std::nullopt;
    int pieces = 0;
    for (int t = scope.first; t <= scope.last; ++t) {
        auto& track = session.tracks[std::size_t(t)];
        std::vector<MiniDawClip> result;
        for (const auto& clip : track.clips) {
            if (scope.clipId && clip.id != *scope.clipId) {
                result.push_back(clip);
                continue;
            }
            std::vector<MiniDawClip> replaced = cut(clip);
            const bool changed = replaced.size() != 1 || !(replaced.front() == clip);
            if (changed) pieces += int(replaced.size());
            result.insert(result.end(), replaced.begin(), replaced.end());
        }
        track.clips = std::move(result);
        sortByStart(track);
    }
    return pieces;
}

double fileDuration(const MiniDawEditorState& state, const std::string& path) {
    const double d = state.store.services.live().duration(path);
    // Unknown lengths limit nothing.
    return d > 0 ? d : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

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

void removeClip(MiniDawEditorState& state, int trackIndex, const Uuid& clipId) {
    MiniDawSession session = state.session();
    if (!session.findClip(trackIndex, clipId)) return;
    state.store.document.registerMiniDawUndo("Audio Editor · delete clip", state.session());
    auto& clips = session.tracks[std::size_t(trackIndex)].clips;
    std::erase_if(clips, [&](const MiniDawClip& c) { return c.id == clipId; });
    state.selectedClipId.reset();
    commitEdit(state, std::move(session));
}

void removeFade(MiniDawEditorState& state, int trackIndex, const Uuid& clipId, MiniDawFadeSide side) {
    MiniDawSession session = state.session();
    state.selectedFade.reset();
    MiniDawClip* clip = session.findClip(trackIndex, clipId);
    if (!clip) {
        state.touch();
        return;
    }
    const bool in = side == MiniDawFadeSide::fadeIn;
    state.store.document.registerMiniDawUndo(in ? "Audio Editor · remove fade in" : "Audio Editor · remove fade out",
                                             state.session());
    (in ? clip->fadeIn : clip->fadeOut) = 0;
    state.statusLocal = in ? "Fade in removed" : "Fade out removed";
    commitEdit(state, std::move(session));
}

void insertPastedClip(MiniDawEditorState& state, int trackIndex, MiniDawClip clip) {
    MiniDawSession session = state.session();
    if (!validTrack(session, trackIndex)) return;
    auto& track = session.tracks[std::size_t(trackIndex)];
    state.selectedClipId = clip.id;
    state.selectedTrackId = track.id;
    state.statusLocal =
        printed("Pasted “%s” @ %.2fs · channel %d", clip.name.c_str(), clip.timelineStart, trackIndex + 1);
    track.clips.push_back(std::move(clip));
    sortByStart(track);
    commitEdit(state, std::move(session));
}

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
    MiniDawClip copy = copyWithFreshId(source, at);
    state.selectedClipId = copy.id;
    state.selectedTrackId = track.id;
    state.clipClipboard = source;
    state.clipClipboardTrackIndex = trackIndex;
    state.statusLocal = status;
    track.clips.push_back(std::move(copy));
    sortByStart(track);
    commitEdit(state, std::move(session));
}

void sliceAtSelection(MiniDawEditorState& state, const MiniDawEditSelection& selection) {
    MiniDawSession session = state.session();
    const auto pieces = cutScope(session, selection, [&](const MiniDawClip& clip) {
        return MiniDawClipEdit::split(clip, selection.lo(), selection.hi(), true);
    });
    if (!pieces) {
        state.statusLocal = "Selection clip gone · re-select then Ctrl+E";
        state.touch();
        return;
    }
    if (std::holds_alternative<MiniDawEditSelection::Clip>(selection.scope))
        state.statusLocal = printed("Sliced clip · %d pieces · Ctrl+E", *pieces);
    else if (const auto* c = std::get_if<MiniDawEditSelection::Channel>(&selection.scope))
        state.statusLocal = printed("Sliced channel %d · %d pieces · Ctrl+E", c->trackIndex + 1, *pieces);
    else
        state.statusLocal = printed("Sliced all channels · %d pieces · Ctrl+E", *pieces);
    commitEdit(state, std::move(session));
    forgetVanishedClip(state);
}

void deleteSelectionRange(MiniDawEditorState& state, const MiniDawEditSelection& selection) {
    const double lo = selection.lo(), hi = selection.hi();
    MiniDawSession session = state.session();
    const auto pieces = cutScope(session, selection, [&](const MiniDawClip& clip) -> std::vector<MiniDawClip> {
        // A clip wholly inside the range goes; split() hands such a clip back unchanged.
        if (lo <= clip.timelineStart + kTouch && hi >= clip.end() - kTouch) return {};
        return MiniDawClipEdit::split(clip, lo, hi, false);
    });
    if (!pieces) {
        state.statusLocal = "Selection clip gone · re-select";
        state.touch();
        return;
    }
    if (std::holds_alternative<MiniDawEditSelection::Clip>(selection.scope))
        state.statusLocal = printed("Deleted %.2fs–%.2fs on clip", lo, hi);
    else if (const auto* c = std::get_if<MiniDawEditSelection::Channel>(&selection.scope))
        state.statusLocal = printed("Deleted %.2fs–%.2fs · channel %d", lo, hi, c->trackIndex + 1);
    else
        state.statusLocal = printed("Deleted %.2fs–%.2fs on all tracks", lo, hi);
    commitEdit(state, std::move(session));
    forgetVanishedClip(state);
}

bool applyCrossfadeFromRange(MiniDawEditorState& state, double lo, double hi) {
    std::optional<int> channelOnly;
    if (state.editSelection) {
        if (const auto* c = std::get_if<MiniDawEditSelection::Channel>(&state.editSelection->scope))
            channelOnly = c->trackIndex;
        if (const auto* c = std::get_if<MiniDawEditSelection::Clip>(&state.editSelection->scope))
            channelOnly = c->trackIndex;
    }
    const auto pair = MiniDawClipEdit::crossfadePair(state.session().tracks, lo, hi, channelOnly);
    if (!pair) return false;
    MiniDawSession session = state.session();
    MiniDawClip* out = session.findClip(pair->outTrack, pair->outClipId);
    MiniDawClip* in = session.findClip(pair->inTrack, pair->inClipId);
    if (!out || !in) return false;
    state.store.document.registerMiniDawUndo("Audio Editor · crossfade", state.session());
    MiniDawClipEdit::applyCrossfadeAtSelection(*out, *in, lo, hi, state.fadePromptShape,
                                               fileDuration(state, out->filePath), fileDuration(state, in->filePath));
    sortByStart(session.tracks[std::size_t(pair->outTrack)]);
    state.statusLocal = printed("Crossfade %.2fs–%.2fs · channel %d", lo, hi, pair->outTrack + 1);
    commitEdit(state, std::move(session));
    return true;
}

void openFadePrompt(MiniDawEditorState& state) {
    if (const auto selected = resolvedSelectedClip(state)) {
        state.fadePromptIn = selected->clip.fadeIn;
        state.fadePromptOut = selected->clip.fadeOut;
        state.fadePromptShape = selected->clip.fadeShape;
    }
    state.showFadePrompt = true;
    state.touch();
}

} // namespace qv::audioeditor
