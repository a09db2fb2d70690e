/*
 * Creates and repairs sessions and derives the canvas length and export range from their clips and
 * marks. Content extents are computed again on each call, so the export queries follow clip edits
 * without a cache. The automatic Out mark and the canvas length are stored, however, and are
 * brought up to date by expandCanvasIfNeeded, which the repair step also runs. The decoders at the
 * end read marks under both current and earlier names.
 */
#include "model/audio_editor/MiniDawSession.h"

#include "model/detail/Finite.h"
#include "model/json/FieldCodec.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv {

namespace {

constexpr double kMinRender = 0.05;
// Seconds of empty canvas kept after the last mark or clip when the canvas grows.
constexpr double kCanvasHeadroom = 60;

std::string numbered(std::string_view prefix, int index) { return std::string(prefix) + std::to_string(index + 1); }

// A mark that is negative or not a number counts as 0.
double markOrZero(double x) { return x >= 0 ? x : 0; }

// Needed because the content extent is 0 both for an empty session and for one whose clips start
// at 0.
bool hasClips(const MiniDawSession& s) {
    return std::any_of(s.tracks.begin(), s.tracks.end(), [](const auto& t) { return !t.clips.empty(); });
}

// Earliest start or latest end over every clip; fmin/fmax skip a not-a-number operand, so one
// broken clip cannot poison the session's extent.
double clipExtent(const MiniDawSession& s, bool latestEnd) {
    // The first clip seeds the result; otherwise a session whose clips start at 5 s would report 0
    // as its earliest start.
    bool any = false;
    double out = 0;
    for (const auto& t : s.tracks)
        for (const auto& c : t.clips) {
            const double x = latestEnd ? c.end() : c.timelineStart;
            out = !any ? x : (latestEnd ? std::fmax(out, x) : std::fmin(out, x));
            any = true;
        }
    // Still not a number only if no clip had a usable value.
    return std::isnan(out) ? 0 : out;
}

// The Out mark with an automatic mark following the content.
} // namespace

MiniDawTrack MiniDawTrack::blank(int index) {
    MiniDawTrack t;
    t.name = numbered("Channel ", index);
    t.eq.normalize();
    return t;
}

MiniDawSession MiniDawSession::blank(std::string name) {
    MiniDawSession s;
    s.name = std::move(name);
    for (int i = 0; i < trackCount; ++i)
        s.tracks.push_back(MiniDawTrack::blank(i));
    return s;
}

void MiniDawSession::ensureFourTracks() {
    while (tracks.size() < trackCount)
        tracks.push_back(MiniDawTrack::blank(static_cast<int>(tracks.size())));
    // Surplus tracks are discarded together with their clips, so the content end read below no
    // longer counts them.
    if (tracks.size() > trackCount) tracks.resize(trackCount);
    for (int i = 0; i < trackCount; ++i) {
        auto& t = tracks[i];
        t.eq.normalize();
        // Renames only the old default for this very position: "Track 2" in second place becomes
        // "Channel 2", but in first place it is kept as a user's name.
        if (t.name == numbered("Track ", i)) t.name = numbered("Channel ", i);
    }
    // Earlier versions fixed every canvas at ten minutes; such a canvas on short content is dropped
    // so that it can fit the content again.
    if (fixedLength && std::abs(*fixedLength - 600) <= 0.5 && contentEnd() < 120) fixedLength.reset();
    // Runs after the old fixed length is dropped, so that the canvas is measured against the
    // default again.
    expandCanvasIfNeeded();
    exportIn = markOrZero(exportIn);
    exportOut = markOrZero(exportOut);
}

void MiniDawSession::expandCanvasIfNeeded() {
    // With a fixed length of 600 and content ending at 580, 640 is needed and becomes the new
    // length, up to the maximum. Shorter content does not reduce the canvas. The nested fmax
    // ignores marks that are not numbers.
    const double needed = std::fmax(std::fmax(exportIn, exportOut), contentEnd()) + kCanvasHeadroom;
    if (needed > fixedLength.value_or(defaultCanvasSeconds)) fixedLength = std::min(needed, maxCanvasSeconds);
    // Stores the automatic mark, so code that reads the field directly sees the current value.
    if (!exportOutUserSet) exportOut = effectiveExportOut();
}

// The pointer refers into the track's clip vector and is invalid once that vector reallocates or
// the clip is erased.
const MiniDawClip* MiniDawSession::findClip(int trackIndex, const Uuid& clipId) const {
    if (trackIndex < 0 || trackIndex >= int(tracks.size())) return nullptr;
    const auto& clips = tracks[std::size_t(trackIndex)].clips;
    const auto it = std::find_if(clips.begin(), clips.end(), [&](const MiniDawClip& c) { return c.id == clipId; });
    return it == clips.end() ? nullptr : &*it;
}

MiniDawClip* MiniDawSession::findClip(int trackIndex, const Uuid& clipId) {
    // Casting const away is valid here, since this overload runs only on a session that is not
    // const.
    return const_cast<MiniDawClip*>(std::as_const(*this).findClip(trackIndex, clipId));
}

double MiniDawSession::contentStart() const { return clipExtent(*this, false); }

double MiniDawSession::contentEnd() const { return clipExtent(*this, true); }

double MiniDawSession::effectiveExportIn() const { return markOrZero(exportIn); }

// A mark set by the user is taken as it is, even before the In mark. The automatic one includes
// its stored value and so only moves later: content ending at 30 gives 30.05, and cutting it back
// to 10 leaves 30.05.
double MiniDawSession::effectiveExportOut() const {
    if (exportOutUserSet) return markOrZero(exportOut);
    return std::fmax(std::fmax(exportOut, contentEnd() + 0.05), 1.0);
}

double MiniDawSession::resolvedExportEnd() const {
    const double in = effectiveExportIn();
    const double out = effectiveExportOut();
    // Marks may be in either order: In 8 and Out 3 end at 8. Equal marks at 4 end at 4.05, so the
    // render is not empty.
    return std::max(std::max(in, out), std::min(in, out) + kMinRender);
}

double MiniDawSession::renderDuration() const {
    // Starts at the earlier mark, so In 8 and Out 3 render 5 s.
    const double lo = std::min(effectiveExportIn(), effectiveExportOut());
    return std::max(resolvedExportEnd() - lo, kMinRender);
}

MiniDawSession::Range MiniDawSession::entireProjectBounceRange() const {
    if (!hasClips(*this)) return {0, defaultCanvasSeconds};
    // Pads the content by 50 ms on each side without going below 0: clips from 2 to 9 give 1.95 to
    // 9.05.
    const double start = std::max(contentStart() - 0.05, 0.0);
    return {start, std::max(contentEnd() + 0.05, start + 0.05)};
}

// Reports the first time that fails, marks before clips, as a phrase to be set into a message. No
// value means that every time checked here is in range.
std::optional<std::string> MiniDawSession::timeOutOfRange() const {
    const auto bad = [](double t) { return !isMiniDawTime(t); };
    if (bad(exportIn)) return "the In mark (" + miniDawTimeText(exportIn) + ")";
    if (bad(exportOut)) return "the Out mark (" + miniDawTimeText(exportOut) + ")";
    if (fixedLength && bad(*fixedLength)) return "the timeline length (" + miniDawTimeText(*fixedLength) + ")";
    for (const auto& track : tracks)
        for (const auto& clip : track.clips) {
            const std::pair<const char*, double> times[] = {{"start", clip.timelineStart},
                                                            {"offset", clip.sourceOffset},
                                                            {"length", clip.duration},
                                                            {"fade-in", clip.fadeIn},
                                                            {"fade-out", clip.fadeOut}};
            for (const auto& [what, t] : times)
                if (bad(t))
                    return "the " + std::string(what) + " of clip “" + clip.name + "” (" + miniDawTimeText(t) + ")";
        }
    return std::nullopt;
}

std::string_view fileExtension(MiniDawBounceFormat format) {
    switch (format) {
    case MiniDawBounceFormat::wav: return "wav";
    case MiniDawBounceFormat::aiff: return "aiff";
    case MiniDawBounceFormat::m4a: return "m4a";
    }
    // Serves a value that matches none of the enumerators.
    return "wav";
}

} // namespace qv

namespace qv::json {

template struct FieldCodec<MiniDawTrack>;

namespace {

std::optional<double> miniDawTime(const ObjectReader& r, std::string_view key) {
    auto seconds = r.optional<double>(key);
    // A stored time is checked before it is returned; an absent key gives no value and skips the
    // check.
    if (seconds) requireMiniDawTime(r, key, *seconds);
    return seconds;
}

} // namespace

std::optional<double> OptionalMiniDawTime::decode(const ObjectReader& r, std::string_view key,
                                                  const std::optional<double>&) const {
    // The fallback is ignored, so an absent key decodes to no value and not to the field's
    // default.
    return miniDawTime(r, key);
}

// Earlier documents named the marks exportStart and exportEnd; a stored end was always the user's.
double ExportInMark::decode(const ObjectReader& r, std::string_view key, double fallback) const {
    // The current name wins; the earlier one is read only if it is absent.
    if (const auto in = miniDawTime(r, key)) return *in;
    return miniDawTime(r, "exportStart").value_or(fallback);
}

double ExportOutMark::decode(const ObjectReader& r, std::string_view key, double fallback) const {
    // A stored In mark identifies the current format, and exportEnd is then not read. If the Out
    // mark is missing, it lands one second after In: In 5 gives 6, In 0 gives 1.
    if (const auto in = miniDawTime(r, "exportIn")) return miniDawTime(r, key).value_or(std::max(1.0, *in + 1.0));
    return miniDawTime(r, "exportEnd").value_or(fallback);
}

bool ExportOutUserSetFlag::decode(const ObjectReader& r, std::string_view key, bool) const {
    // Uses the same key as the Out mark to tell the formats apart, so the two must change
    // together. A missing flag counts as set by the user, which keeps the automatic mark from
    // replacing the stored Out.
    if (r.has("exportIn")) return r.value<bool>(key, true);
    return r.has("exportEnd");
}

template struct FieldCodec<MiniDawSession>;

} // namespace qv::json
