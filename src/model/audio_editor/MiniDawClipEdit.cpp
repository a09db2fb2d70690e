/*
 * Works out clip cuts and crossfade geometry as arithmetic on clip records. Cutting returns new
 * clips, while the crossfade and pin operations rewrite the clips they are handed. A crossfade
 * takes two steps: one search picks the neighbouring pair nearest the selection, then a second
 * call stretches both clips over it and sets their fades. Whenever a clip's head moves through its
 * source, start and source offset shift by the same amount, so the audio stays at its place on the
 * timeline.
 */
#include "model/audio_editor/MiniDawClipEdit.h"

#include "model/detail/Finite.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace qv {

namespace {

constexpr double kTouch = 0.0005;   // closer than this counts as the same time
constexpr double kMinPiece = 0.02;  // shortest piece a cut leaves
constexpr double kMinLength = 0.05; // shortest clip a crossfade or pin leaves
constexpr double kFadeCap = 0.49;   // longest fade as a share of its clip

bool allFinite(std::initializer_list<double> xs) {
    return std::all_of(xs.begin(), xs.end(), [](double x) { return std::isfinite(x); });
}

// Source offset advances with the cut: a clip at 10 s with offset 3 gives, for 12 to 15, a piece
// with offset 5 and length 3. Fields not copied here keep their defaults, which is how fades and
// loop are lost.
MiniDawClip piece(const MiniDawClip& clip, double p, double q) {
    MiniDawClip out;
    out.filePath = clip.filePath;
    out.name = clip.name;
    out.fadeShape = clip.fadeShape;
    out.timelineStart = std::max(0.0, p);
    out.sourceOffset = std::max(0.0, clip.sourceOffset + (p - clip.timelineStart));
    out.duration = std::max(0.01, q - p);
    out.gain = detail::clampOr(clip.gain, 0, 2, 1);
    return out;
}

// A clip that meets the selection. The overlap is the part inside the selection, not the overlap
// with its neighbour, and it only weighs in the score.
struct Hit {
    int trackIndex;
    Uuid clipId;
    double start, end, overlap;
};

} // namespace

// With a 10 s file and offset 8, a wanted 5 s becomes 2 s. An offset past the file's end still
// yields the 50 ms minimum instead of a negative length.
double MiniDawClipEdit::limitToFile(double duration, const MiniDawClip& clip, double fileDuration) {
    if (clip.loop || !std::isfinite(fileDuration)) return duration;
    return std::min(duration, std::max(fileDuration - clip.sourceOffset, kMinLength));
}

void MiniDawClipEdit::capFades(MiniDawClip& c) {
    // A 10 s clip may fade for 4.9 s at each end, so the two fades cannot meet. The outer maximum
    // keeps the cap at 0 if the length is negative.
    const double cap = std::max(kFadeCap * c.duration, 0.0);
    c.fadeIn = std::min(c.fadeIn, cap);
    c.fadeOut = std::min(c.fadeOut, cap);
}

std::vector<MiniDawClip> MiniDawClipEdit::split(const MiniDawClip& clip, double absStart, double absEnd,
                                                bool keepMiddle) {
    const double lo = std::min(absStart, absEnd), hi = std::max(absStart, absEnd);
    const double s = clip.timelineStart, e = clip.end();
    if (!allFinite({lo, hi, s, e})) return {clip};
    // A range that reaches less than half a millisecond into the clip counts as a miss.
    if (hi <= s + kTouch || lo >= e - kTouch) return {clip};

    const double lo2 = std::max(lo, s), hi2 = std::min(hi, e);
    std::vector<MiniDawClip> pieces;
    // Point cut: the range collapses to its middle, moved at least 20 ms away from the clip's
    // edges. For a clip from 10 to 14, the range 12.00 to 12.01 cuts at 12.005. Nothing is removed
    // from between the pieces, so keepMiddle plays no part.
    if (hi2 - lo2 < kMinPiece) {
        const double c = std::max(s + kMinPiece, std::min((lo2 + hi2) / 2, e - kMinPiece));
        if (c - s >= kMinPiece) pieces.push_back(piece(clip, s, c));
        if (e - c >= kMinPiece) pieces.push_back(piece(clip, c, e));
    } else {
        if (lo2 - s >= kMinPiece) pieces.push_back(piece(clip, s, lo2));
        // No length test is needed, since this branch is reached only when the middle is at least
        // 20 ms long.
        if (keepMiddle) pieces.push_back(piece(clip, lo2, hi2));
        if (e - hi2 >= kMinPiece) pieces.push_back(piece(clip, hi2, e));
    }
    // Reached, for example, when the range covers the whole clip and the middle is not kept. The
    // original comes back with its own id, so callers cannot read this result as a deletion.
    if (pieces.empty()) return {clip};
    return pieces;
}

std::optional<MiniDawClipEdit::CrossfadePair> MiniDawClipEdit::crossfadePair(const std::vector<MiniDawTrack>& tracks,
                                                                             double lo, double hi,
                                                                             std::optional<int> channelOnly) {
    const double S = std::min(lo, hi), E = std::max(lo, hi);
    if (!allFinite({S, E}) || E - S < 0.015) return std::nullopt;

    // Hits come out grouped by track, tracks in index order.
    std::vector<std::vector<Hit>> groups;
    std::size_t hitCount = 0;
    for (int t = 0; t < static_cast<int>(tracks.size()); ++t) {
        // A channel index that matches no track leaves the groups empty, and the search returns
        // nothing.
        if (channelOnly && *channelOnly != t) continue;
        std::vector<Hit> group;
        for (const auto& c : tracks[t].clips) {
            const double s = c.timelineStart, e = c.end();
            const double overlap = std::min(e, E) - std::max(s, S);
            if (overlap > 0.01) group.push_back(Hit{t, c.id, s, e, overlap});
        }
        hitCount += group.size();
        if (!group.empty()) groups.push_back(std::move(group));
    }
    // The count spans all searched tracks, so two hits on different tracks pass here, but pairs
    // are formed only inside a group.
    if (hitCount < 2) return std::nullopt;

    const double middle = (S + E) / 2;
    std::optional<CrossfadePair> best;
    double bestScore = 0;
    for (auto& group : groups) {
        // Pairing looks only at neighbours in start order, so the sort has to come first.
        std::stable_sort(group.begin(), group.end(), [](const Hit& x, const Hit& y) { return x.start < y.start; });
        for (std::size_t i = 0; i + 1 < group.size(); ++i) {
            const Hit& A = group[i];
            const Hit& B = group[i + 1];
            if (A.clipId == B.clipId || !(B.start <= A.end + 0.05)) continue;
            // Clips 0 to 10 and 8 to 20 meet at 9, the middle of their overlap. Across a gap, the
            // meeting point is the end of the earlier clip.
            const double centre = B.start <= A.end ? (std::min(A.end, B.end) + std::max(A.start, B.start)) / 2 : A.end;
            // The lowest score wins. For the selection 8 to 12 and the clips above, the distance
            // is 1 and the smaller overlap 2, giving 0.98. The overlap term mostly separates near
            // ties; on an exact tie the earlier pair stays.
            const double score = std::abs(centre - middle) - 0.01 * std::min(A.overlap, B.overlap);
            if (!best || score < bestScore) {
                best = CrossfadePair{A.trackIndex, A.clipId, B.trackIndex, B.clipId};
                bestScore = score;
            }
        }
    }
    return best;
}

void MiniDawClipEdit::applyCrossfadeAtSelection(MiniDawClip& outClip, MiniDawClip& inClip, double lo, double hi,
                                                MiniDawFadeShape shape, double outSourceFileDuration,
                                                double inSourceFileDuration) {
    const double S = std::min(lo, hi), E = std::max(lo, hi);
    if (outClip.id == inClip.id) return;
    if (!allFinite({S, E, outClip.timelineStart, outClip.duration, outClip.sourceOffset, inClip.timelineStart,
                    inClip.duration, inClip.sourceOffset}))
        return;
    // The incoming clip's former values are needed after its fields are overwritten below.
    const double a = inClip.timelineStart, d = inClip.duration, f = inClip.sourceOffset;

    // The outgoing clip runs to the selection's end.
    if (E - 0.02 > outClip.timelineStart)
        outClip.duration = limitToFile(std::max(E - outClip.timelineStart, kMinLength), outClip, outSourceFileDuration);

    // The incoming clip starts at the selection's start.
    double n = a, g = f;
    if (a > S + kTouch) {
        // A looping clip moves to the selection's start with its source offset unchanged.
        if (inClip.loop) {
            n = S;
        } else if (f > kTouch) {
            // Pull the head back through the source as far as it reaches.
            const double k = std::min(f, a - S);
            if (k > kTouch) {
                n = a - k;
                g = f - k;
            }
            // With start 12, offset 1.5 and selection start 10, the pull reaches only 10.5 at
            // offset 0. The clip is then set to 10 anyway, and its audio plays half a second
            // earlier than before.
            if (n > S + 0.001) n = S;
        } else {
            n = S;
            // On the same file, carry on where the outgoing clip is at the selection's start.
            if (inClip.filePath == outClip.filePath && !outClip.loop)
                g = std::max(0.0, outClip.sourceOffset + std::max(0.0, S - outClip.timelineStart));
        }
    } else if (a < S - kTouch) {
        // Trims the head but leaves at least 50 ms, so a short clip may still start before the
        // selection.
        const double k = std::min(std::max(d - kMinLength, 0.0), S - a);
        n = a + k;
        g = f + k;
    }
    // If the new offset lands on the outgoing clip's own offset and the former one was clearly
    // elsewhere, the former offset is restored.
    if (std::abs(g - outClip.sourceOffset) <= kTouch && std::abs(f - outClip.sourceOffset) > 0.02) g = f;
    inClip.timelineStart = n;
    inClip.sourceOffset = g;

    // It keeps its former end and reaches at least the selection's end.
    const double kept = (a + d) - n;
    // The limit reads the source offset, so it must already be updated. A clip from 12 to 16 moved
    // to 10 keeps 6 s; reaching a selection end at 18 needs 8 s, and with 7 s of file left it gets
    // 7. The file limit restricts only this extension, as the maximum below preserves the former
    // end.
    const double needed = limitToFile(std::max(std::max(E, a + d) - n, kMinLength), inClip, inSourceFileDuration);
    const double floor = n <= a + 0.001 ? std::max(d, kMinLength) : (a + d) - n;
    inClip.duration = std::max({kept, needed, floor});

    outClip.fadeShape = shape;
    inClip.fadeShape = shape;

    const double outStart = outClip.timelineStart, outEnd = outClip.end();
    const double inStart = inClip.timelineStart, inEnd = inClip.end();
    const double C = std::max(E - S, 0.02);
    const double overlap = std::min(inEnd, outEnd) - std::max(outStart, inStart);
    // The full selection length is used only if both clips roughly span it. If a selection from 10
    // to 14 meets an outgoing clip that ends at 13, the real overlap of 3 s is used.
    const double X =
        (outEnd >= E - 0.04 && inStart <= S + 0.04 && overlap >= C - 0.1) ? C : std::min(std::max(overlap, 0.02), C);
    outClip.fadeOut = std::min(std::max(outClip.duration - 0.02, 0.02), X);
    inClip.fadeIn = std::min(std::max(inClip.duration - 0.02, 0.02), X);

    // Fades that would run into the crossfade go.
    if (outClip.fadeIn > 0.02 && outStart + outClip.fadeIn > std::max(outStart, inStart) - 0.01) outClip.fadeIn = 0;
    // If the overlap ends at 14 and the incoming clip ends at 16, a 3 s fade-out would begin at
    // 13, inside the crossfade, so it is removed.
    if (inClip.fadeOut > 0.02 && std::min(outEnd, inEnd) + 0.01 > inEnd - inClip.fadeOut) inClip.fadeOut = 0;

    // Capping comes last and can shorten one side alone: a 4 s fade on a 5 s clip becomes 2.45 s.
    capFades(outClip);
    capFades(inClip);
}

void MiniDawClipEdit::pinIncomingStart(MiniDawClip& clip, double to, double /*fileDuration*/) {
    if (!allFinite({to, clip.timelineStart, clip.duration, clip.sourceOffset})) return;
    const double x = std::max(to, 0.0);
    const double a = clip.timelineStart;
    if (std::abs(a - x) < kTouch) return;

    if (a > x + kTouch) {
        // Without source before the head, the start moves and the length grows, but the offset
        // stays, so the audio shifts with the start.
        if (clip.loop || clip.sourceOffset <= kTouch) {
            clip.timelineStart = x;
            clip.duration += a - x;
            return;
        }
        const double k = std::min(clip.sourceOffset, a - x);
        if (k > kTouch) {
            clip.timelineStart -= k;
            clip.sourceOffset -= k;
            clip.duration += k;
        }
        // The source ran out: the clip still starts at the target, its audio then earlier than before.
        if (clip.timelineStart > x + 0.001) {
            // Length first: it is computed from the start that the next line overwrites.
            clip.duration += clip.timelineStart - x;
            clip.timelineStart = x;
        }
        return;
    }
    // At least 50 ms must remain, so a far target is not reached: a clip at 10 lasting 2 s, pinned
    // to 13, starts at 11.95 and still ends at 12.
    const double k = std::min(std::max(clip.duration - kMinLength, 0.0), x - a);
    clip.timelineStart += k;
    clip.sourceOffset += k;
    clip.duration -= k;
}

} // namespace qv
