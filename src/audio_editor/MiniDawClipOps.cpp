#include "audio_editor/MiniDawClipOps.h"

#include "model/json/JsonFwd.h"
#include "store/core/LiveSound.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace qv::audioeditor {

namespace {

constexpr double kNoLength = std::numeric_limits<double>::infinity();

const MiniDawClip* findClip(const MiniDawSession& session, int trackIndex, const Uuid& clipId) {
    if (trackIndex < 0 || trackIndex >= int(session.tracks.size())) return nullptr;
    const auto& clips = session.tracks[std::size_t(trackIndex)].clips;
    const auto it = std::find_if(clips.begin(), clips.end(), [&](const MiniDawClip& c) { return c.id == clipId; });
    return it == clips.end() ? nullptr : &*it;
}

MiniDawClip* findClip(MiniDawSession& session, int trackIndex, const Uuid& clipId) {
    return const_cast<MiniDawClip*>(findClip(std::as_const(session), trackIndex, clipId));
}

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

} // namespace

void MiniDawClipOps::registerNow(const std::string& label, std::optional<std::string> key) {
    state_.store.document.registerMiniDawUndo(label, state_.session(), std::move(key));
}

void MiniDawClipOps::registerLater(const std::string& label, MiniDawSession before, std::optional<std::string> key) {
    // After the whole burst of one event, so its registrations coalesce behind the first.
    ShowDocument* document = &state_.store.document;
    QMetaObject::invokeMethod(
        &state_,
        [document, label, before = std::move(before), key = std::move(key)] {
            document->registerMiniDawUndo(label, before, key);
        },
        Qt::QueuedConnection);
}

void MiniDawClipOps::updateClip(int trackIndex, const Uuid& clipId, const std::function<void(MiniDawClip&)>& mutate) {
    MiniDawSession session = state_.session();
    MiniDawClip* clip = findClip(session, trackIndex, clipId);
    if (!clip) return;
    mutate(*clip);
    MiniDawClipEdit::capFades(*clip);
    if (session == state_.session()) return;
    MiniDawSession before = state_.session();
    state_.setSession(std::move(session));
    registerLater("Audio Editor · clip", std::move(before), "daw-clip-" + clipId.string());
}

void MiniDawClipOps::removeClip(int trackIndex, const Uuid& clipId) {
    MiniDawSession session = state_.session();
    if (trackIndex < 0 || trackIndex >= int(session.tracks.size())) return;
    auto& clips = session.tracks[std::size_t(trackIndex)].clips;
    const auto gone = std::remove_if(clips.begin(), clips.end(), [&](const MiniDawClip& c) { return c.id == clipId; });
    if (state_.selectedClipId == clipId) state_.selectedClipId.reset();
    if (gone == clips.end()) {
        state_.touch();
        return;
    }
    clips.erase(gone, clips.end());
    session.modifiedAt = Date::now();
    registerNow("Audio Editor · delete clip", std::nullopt);
    state_.setSession(std::move(session));
}

void MiniDawClipOps::removeFade(int trackIndex, const Uuid& clipId, MiniDawFadeSide side) {
    state_.selectedFade.reset();
    state_.touch();
    MiniDawSession session = state_.session();
    MiniDawClip* clip = findClip(session, trackIndex, clipId);
    if (!clip) return;
    const double cap = std::max(0.0, clip->duration * 0.49);
    const bool fadeIn = side == MiniDawFadeSide::fadeIn;
    (fadeIn ? clip->fadeIn : clip->fadeOut) = 0;
    double& other = fadeIn ? clip->fadeOut : clip->fadeIn;
    other = std::min(other, cap);
    MiniDawClipEdit::capFades(*clip);
    if (session == state_.session()) return;
    session.modifiedAt = Date::now();
    registerNow(fadeIn ? "Audio Editor · remove fade in" : "Audio Editor · remove fade out", std::nullopt);
    state_.setSession(std::move(session));
    state_.statusLocal = fadeIn ? "Fade in removed" : "Fade out removed";
}

void MiniDawClipOps::openFadePrompt() {
    MiniDawFadeShape shape = MiniDawFadeShape::linear;
    const MiniDawSession& session = state_.session();
    if (state_.selectedTrackId && state_.selectedClipId) {
        for (const MiniDawTrack& track : session.tracks) {
            if (track.id != *state_.selectedTrackId) continue;
            for (const MiniDawClip& clip : track.clips) {
                if (clip.id == *state_.selectedClipId) shape = clip.fadeShape;
            }
        }
    }
    state_.fadePromptShape = shape;
    state_.showFadePrompt = true;
    state_.touch();
}

void MiniDawClipOps::applyFadePrompt() {
    const MiniDawSession& session = state_.session();
    int trackIndex = -1;
    for (int t = 0; t < int(session.tracks.size()); ++t) {
        if (state_.selectedTrackId && session.tracks[std::size_t(t)].id == *state_.selectedTrackId) trackIndex = t;
    }
    // Only a clip that is there gets a shape; anything else says what to do instead.
    if (trackIndex < 0 || !state_.selectedClipId ||
        !findClip(session, trackIndex, *state_.selectedClipId)) {
        state_.statusLocal = "Select a clip first · Ctrl+F";
        state_.touch();
        return;
    }
    std::optional<double> length;
    if (state_.editSelection) {
        const double span = std::abs(state_.editSelection->b - state_.editSelection->a);
        if (span >= 0.015) length = std::max(span, 0.02);
    }
    const MiniDawFadeShape shape = state_.fadePromptShape;
    updateClip(trackIndex, *state_.selectedClipId,
               [&](MiniDawClip& clip) { clip.applyFadeShape(shape, length, length); });
    const std::string name(json::toRaw(shape));
    state_.statusLocal = length ? "Shape " + name + format(" · times from selection (%.2fs)", *length)
                                : "Shape " + name + " · edge times unchanged · drag corners or select a range";
    state_.touch();
}

int MiniDawClipOps::trackIndexForMove(const std::vector<double>& trackHeights, int trackCount, int from,
                                      double deltaY) {
    if (from < 0 || from >= trackCount || !std::isfinite(deltaY)) return 0;
    const auto height = [&](int i) { return i < int(trackHeights.size()) ? trackHeights[std::size_t(i)] : 100.0; };
    double centres[4];
    double top = 0;
    for (int i = 0; i < 4; ++i) {
        centres[i] = top + height(i) / 2;
        top += height(i) + 4;
    }
    const double y = centres[std::min(from, 3)] + deltaY;
    int best = 0;
    for (int i = 1; i < 4; ++i) {
        if (std::abs(y - centres[i]) < std::abs(y - centres[best])) best = i;
    }
    return best;
}

double MiniDawClipOps::sourceDuration(const std::string& path) const {
    if (path.empty()) return kNoLength;
    const double d = state_.store.services.live().duration(path);
    return d > 0.05 ? d : kNoLength;
}

std::vector<CrossfadeLink> MiniDawClipOps::detectCrossfadeLinks() const {
    return MiniDawCrossfade::detect(state_.session().tracks);
}

std::optional<ClipCrossfadeRole> MiniDawClipOps::crossfadeRole(const Uuid& clipId, int trackIndex) const {
    return MiniDawCrossfade::role(detectCrossfadeLinks(), clipId, trackIndex);
}

std::optional<double> MiniDawClipOps::intendedCrossfadeLength(const Uuid& clipId, int trackIndex) const {
    return MiniDawCrossfade::intendedLength(state_.session().tracks, clipId, trackIndex);
}

void MiniDawClipOps::resizeLinkedCrossfade(int trackIndex, const Uuid& clipId, double newLength,
                                           MiniDawClipEdit::CrossfadeEdge moving) {
    if (!std::isfinite(newLength)) return;
    const auto links = detectCrossfadeLinks();
    const auto link = std::find_if(links.begin(), links.end(), [&](const CrossfadeLink& l) {
        return (l.outClipId == clipId || l.inClipId == clipId) && l.outTrack == trackIndex;
    });
    if (link == links.end()) return;
    MiniDawSession session = state_.session();
    MiniDawClip* out = findClip(session, link->outTrack, link->outClipId);
    MiniDawClip* in = findClip(session, link->inTrack, link->inClipId);
    if (!out || !in) return;
    MiniDawCrossfade::resize(*out, *in, newLength, moving, sourceDuration(out->filePath), sourceDuration(in->filePath));
    // The status says what was applied: the fitted fade, not the length asked for.
    const double applied = out->fadeOut;
    session.modifiedAt = Date::now();
    session.expandCanvasIfNeeded();
    registerNow("Audio Editor · crossfade length", "daw-xfade-resize");
    state_.setSession(std::move(session));
    state_.statusLocal = format("Crossfade %.2fs · linked A|B", applied);
    state_.touch();
}

void MiniDawClipOps::maintainCrossfadeAfterSlide(int trackIndex, const Uuid& movedClipId,
                                                 std::optional<double> preferredLength) {
    MiniDawSession session = state_.session();
    if (trackIndex < 0 || trackIndex >= int(session.tracks.size())) return;
    if (MiniDawCrossfade::maintainAfterSlide(session.tracks[std::size_t(trackIndex)].clips, movedClipId,
                                             preferredLength)) {
        state_.setSession(std::move(session));
    }
}

bool MiniDawClipOps::applyCrossfadeFromRange(double lo, double hi) {
    if (!std::isfinite(lo) || !std::isfinite(hi) || std::max(lo, hi) - std::min(lo, hi) < 0.015) return false;
    const auto& tracks = state_.session().tracks;
    std::optional<int> channel;
    if (state_.editSelection) {
        if (const auto* c = std::get_if<MiniDawEditSelection::Clip>(&state_.editSelection->scope)) channel = c->trackIndex;
        if (const auto* c = std::get_if<MiniDawEditSelection::Channel>(&state_.editSelection->scope)) {
            channel = c->trackIndex;
        }
    }
    std::optional<MiniDawClipEdit::CrossfadePair> pair;
    if (channel) {
        pair = MiniDawClipEdit::crossfadePair(tracks, lo, hi, channel);
    } else {
        for (int t = 0; t < int(tracks.size()) && !pair; ++t) pair = MiniDawClipEdit::crossfadePair(tracks, lo, hi, t);
    }
    if (!pair || pair->outClipId == pair->inClipId) return false;
    MiniDawSession session = state_.session();
    MiniDawClip* out = findClip(session, pair->outTrack, pair->outClipId);
    MiniDawClip* in = findClip(session, pair->inTrack, pair->inClipId);
    if (!out || !in) return false;
    const MiniDawFadeShape shape = state_.fadePromptShape;
    MiniDawClipEdit::applyCrossfadeAtSelection(*out, *in, std::min(lo, hi), std::max(lo, hi), shape,
                                               sourceDuration(out->filePath), sourceDuration(in->filePath));
    const std::string outName = out->name, inName = in->name;
    session.modifiedAt = Date::now();
    registerNow("Audio Editor · crossfade", std::nullopt);
    state_.selectedClipId = pair->inClipId;
    if (pair->inTrack >= 0 && pair->inTrack < int(session.tracks.size())) {
        state_.selectedTrackId = session.tracks[std::size_t(pair->inTrack)].id;
    }
    state_.setSession(std::move(session));
    state_.statusLocal = format("Crossfade %.2fs · selection · ", std::abs(hi - lo)) + "“" + outName + "” → “" + inName +
                         "” · " + std::string(json::toRaw(shape));
    state_.touch();
    return true;
}

} // namespace qv::audioeditor
