/*
 * Exercises the timeline edits on clips: splitting, finding two neighbours to crossfade,
 * overlapping them across a selection, and moving a clip's start while its end stays put. The
 * helpers build clips from start and end times and reduce results to spans, so the tables read as
 * positions on the timeline. Throughout, a change of start must be matched by the source offset,
 * or the audio would shift against the timeline. The tables also pin the tolerances and what
 * happens with reversed, tiny or NaN input.
 */
#include "model/audio_editor/MiniDawClipEdit.h"

#include <cmath>
#include <gtest/gtest.h>
#include <utility>

using namespace qv;
using Edit = MiniDawClipEdit;

namespace {
// Takes an end time and stores a duration, so clipAt(8, 18) lasts 10 seconds. The offset is the
// position in the source file where the clip begins to play.
MiniDawClip clipAt(double start, double end, double sourceOffset = 0, std::string file = "/media/a.wav") {
    MiniDawClip c;
    c.filePath = std::move(file);
    c.name = "a";
    c.timelineStart = start;
    c.duration = end - start;
    c.sourceOffset = sourceOffset;
    return c;
}

using Spans = std::vector<std::pair<double, double>>; // (start, end)

Spans spans(const std::vector<MiniDawClip>& clips) {
    Spans out;
    for (const auto& c : clips)
        out.emplace_back(c.timelineStart, c.end());
    return out;
}

void expectSpans(const std::vector<MiniDawClip>& clips, const Spans& expected, const std::string& what) {
    const auto got = spans(clips);
    // The size check must be fatal, since the loop indexes both lists. It leaves this helper only;
    // the calling test goes on to its next case.
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, expected[i].first, 1e-9) << what << " piece " << i;
        EXPECT_NEAR(got[i].second, expected[i].second, 1e-9) << what << " piece " << i;
    }
}

// The position in the outer list becomes the track index that crossfade results refer to, so an
// empty inner list still takes up an index.
std::vector<MiniDawTrack> tracksWith(std::vector<std::vector<MiniDawClip>> clipsPerTrack) {
    std::vector<MiniDawTrack> tracks;
    for (std::size_t i = 0; i < clipsPerTrack.size(); ++i) {
        tracks.push_back(MiniDawTrack::blank(static_cast<int>(i)));
        tracks.back().clips = std::move(clipsPerTrack[i]);
    }
    return tracks;
}
} // namespace

TEST(MiniDawClipEdit, SplitCutsAtRangesAndPoints) {
    const auto clip = clipAt(10, 20, 2);
    // Ends may come in either order. A range of 0.01 s counts as a point and cuts at its middle,
    // so 15.01 and 15 cut at 15.005. Remainders of 0.01 s are dropped: 10.01 to 18 loses the head
    // even when the middle is kept. If a cut would leave nothing, as with 10 to 20 or 10.01 to
    // 19.99, the clip comes back whole.
    const struct {
        double lo, hi;
        bool keepMiddle;
        Spans expected;
    } cases[] = {
        {25, 30, true, {{10, 20}}},
        {19.9997, 30, true, {{10, 20}}},
        {15.01, 15, true, {{10, 15.005}, {15.005, 20}}},
        {12, 18, false, {{10, 12}, {18, 20}}},
        {18, 12, true, {{10, 12}, {12, 18}, {18, 20}}},
        {10.01, 18, false, {{18, 20}}},
        {10.01, 18, true, {{10.01, 18}, {18, 20}}},
        {10, 20, false, {{10, 20}}},
        {9, 21, false, {{10, 20}}},
        {9, 21, true, {{10, 20}}},
        {10.01, 19.99, false, {{10, 20}}},
        {std::nan(""), 15, true, {{10, 20}}},
    };
    for (const auto& c : cases) {
        const auto out = Edit::split(clip, c.lo, c.hi, c.keepMiddle);
        expectSpans(out, c.expected,
                    std::to_string(c.lo) + "…" + std::to_string(c.hi) + (c.keepMiddle ? " keep" : " cut"));
    }
    // A split that does nothing returns the clip itself, id included, whereas real pieces get new
    // ids.
    EXPECT_EQ(Edit::split(clip, 25, 30, true).front(), clip);

    // A point cut loses no audio even with keepMiddle off. The second piece starts 5.005 s into
    // the clip, so its offset is 2 + 5.005 = 7.005.
    const auto points = Edit::split(clip, 15, 15.01, false);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[0].sourceOffset, 2);
    EXPECT_DOUBLE_EQ(points[1].sourceOffset, 7.005);

    const auto atStart = clipAt(0, 20);
    // A point too near an edge is moved inward, from 0.01 to 0.02, so that no sliver results; a
    // point exactly on the edge cuts nothing.
    expectSpans(Edit::split(atStart, 0.01, 0.01, true), {{0, 0.02}, {0.02, 20}}, "point near start");
    expectSpans(Edit::split(atStart, 0, 0, true), {{0, 20}}, "point at start");
}

// Fades, loop and envelope belong to the whole clip and are not carried into the pieces, while
// fade shape and file are. Gain 3 is capped at 2. The offsets grow with the cuts: 1, then 1 + 2 =
// 3, then 1 + 4 = 5.
TEST(MiniDawClipEdit, PiecesDropFadesGainBeyondTwoAndEnvelope) {
    auto clip = clipAt(10, 20, 1);
    clip.fadeIn = 1;
    clip.fadeOut = 2;
    clip.gain = 3;
    clip.loop = true;
    clip.fadeShape = MiniDawFadeShape::easeIn;
    clip.volumeEnvelope = std::vector<EnvelopePoint>{{Uuid::random(), 0, 1}, {Uuid::random(), 10, 0.5}};
    const auto pieces = Edit::split(clip, 12, 14, true);
    ASSERT_EQ(pieces.size(), 3u);
    for (const auto& p : pieces) {
        EXPECT_NE(p.id, clip.id);
        EXPECT_EQ(p.fadeIn, 0);
        EXPECT_EQ(p.fadeOut, 0);
        EXPECT_EQ(p.gain, 2);
        EXPECT_FALSE(p.loop);
        EXPECT_FALSE(p.volumeEnvelope);
        EXPECT_EQ(p.fadeShape, MiniDawFadeShape::easeIn);
        EXPECT_EQ(p.filePath, clip.filePath);
    }
    EXPECT_NE(pieces[0].id, pieces[1].id);
    EXPECT_DOUBLE_EQ(pieces[1].sourceOffset, 3);
    EXPECT_DOUBLE_EQ(pieces[2].sourceOffset, 5);
}

TEST(MiniDawClipEdit, CrossfadePairFindsAdjacentClipsOfOneChannel) {
    const auto first = clipAt(0, 10), second = clipAt(8, 18), third = clipAt(16, 26);
    // The clips do overlap here, but a selection of 0.01 s is too short; in the next check they
    // lie on different tracks, which rules them out.
    EXPECT_FALSE(Edit::crossfadePair(tracksWith({{first, second}}), 8.5, 8.51));
    EXPECT_FALSE(Edit::crossfadePair(tracksWith({{first}, {second}}), 7, 9));

    // Clips need not overlap: a gap of 0.04 s still counts as adjacent, one of 0.06 s does not.
    // The pair is ordered by time, not by position in the list, so the earlier clip is the
    // outgoing one although it is stored second.
    const auto gap60 = clipAt(10.06, 20), gap40 = clipAt(10.04, 20);
    EXPECT_FALSE(Edit::crossfadePair(tracksWith({{first, gap60}}), 9, 11));
    const auto pair = Edit::crossfadePair(tracksWith({{gap40, first}}), 9, 11);
    ASSERT_TRUE(pair);
    EXPECT_EQ(*pair, (Edit::CrossfadePair{0, first.id, 0, gap40.id}));

    // Three overlapping clips: the pair nearest the middle of the selection, never first and third.
    const auto tracks = tracksWith({{}, {third, first, second}});
    EXPECT_EQ(Edit::crossfadePair(tracks, 7, 10), (Edit::CrossfadePair{1, first.id, 1, second.id}));
    EXPECT_EQ(Edit::crossfadePair(tracks, 15, 19), (Edit::CrossfadePair{1, second.id, 1, third.id}));
    // The middle of the selection, 13, lies halfway between the overlaps 8 to 10 and 16 to 18; the
    // earlier pair is expected.
    EXPECT_EQ(Edit::crossfadePair(tracks, 0, 26), (Edit::CrossfadePair{1, first.id, 1, second.id}));
    // The last argument limits the search to one track: track 0 is empty, track 1 holds the three
    // clips.
    EXPECT_FALSE(Edit::crossfadePair(tracks, 7, 10, 0));
    EXPECT_TRUE(Edit::crossfadePair(tracks, 7, 10, 1));
    EXPECT_FALSE(Edit::crossfadePair(tracks, std::nan(""), 10));
}

TEST(MiniDawClipEdit, CrossfadeExtendsBothClipsAcrossTheSelection) {
    const struct {
        const char* name;
        double inOffset;
        std::string inFile;
        double outOffset;
        double expectInOffset;
    } cases[] = {
        {"other file", 0, "/media/b.wav", 0, 0},
        {"head pulled back through the source", 5, "/media/b.wav", 0, 4},
        {"same file continues the outgoing clip", 0, "/media/a.wav", 3, 10},
    };
    for (const auto& c : cases) {
        auto out = clipAt(0, 10, c.outOffset);
        auto in = clipAt(8, 18, c.inOffset, c.inFile);
        in.fadeOut = 1;
        // The selection is given backwards on purpose and is read as 7 to 9. The outgoing clip
        // shrinks to end at 9, the incoming one grows to start at 7, and both fades get the 2 s
        // between. Starting 1 s earlier takes the offset from 5 to 4, but 0 cannot go lower. With
        // one shared file the incoming clip follows the outgoing audio: 3 + 7 = 10.
        Edit::applyCrossfadeAtSelection(out, in, 9, 7, MiniDawFadeShape::equalPower, 100, 100);
        EXPECT_DOUBLE_EQ(out.timelineStart, 0) << c.name;
        EXPECT_DOUBLE_EQ(out.duration, 9) << c.name;
        EXPECT_DOUBLE_EQ(in.timelineStart, 7) << c.name;
        EXPECT_DOUBLE_EQ(in.duration, 11) << c.name;
        EXPECT_DOUBLE_EQ(in.sourceOffset, c.expectInOffset) << c.name;
        EXPECT_DOUBLE_EQ(out.fadeOut, 2) << c.name;
        EXPECT_DOUBLE_EQ(in.fadeIn, 2) << c.name;
        EXPECT_DOUBLE_EQ(in.fadeOut, 1) << c.name;
        EXPECT_EQ(out.fadeShape, MiniDawFadeShape::equalPower) << c.name;
        EXPECT_EQ(in.fadeShape, MiniDawFadeShape::equalPower) << c.name;
    }

    // A short file stops the outgoing clip where the file ends.
    auto out = clipAt(0, 10, 2), in = clipAt(8, 18, 0, "/media/b.wav");
    // Reaching 9 would need source up to 2 + 9 = 11 s, but the file ends at 10.5, so the duration
    // stops at 8.5.
    Edit::applyCrossfadeAtSelection(out, in, 7, 9, MiniDawFadeShape::linear, 10.5, 100);
    EXPECT_DOUBLE_EQ(out.duration, 8.5);

    auto same = clipAt(0, 10);
    const auto before = same;
    // One clip passed as both sides must be left untouched, otherwise its start and end would be
    // edited against each other.
    Edit::applyCrossfadeAtSelection(same, same, 7, 9, MiniDawFadeShape::sCurve, 100, 100);
    EXPECT_EQ(same, before);

    auto o = clipAt(0, 10), i = clipAt(8, 18, 0, "/media/b.wav");
    const auto o0 = o, i0 = i;
    Edit::applyCrossfadeAtSelection(o, i, std::nan(""), 9, MiniDawFadeShape::linear, 100, 100);
    EXPECT_EQ(o, o0);
    EXPECT_EQ(i, i0);
    // An unknown file length limits nothing.
    Edit::applyCrossfadeAtSelection(o, i, 7, 9, MiniDawFadeShape::linear, std::nan(""), std::nan(""));
    EXPECT_DOUBLE_EQ(o.duration, 9);
    EXPECT_DOUBLE_EQ(i.duration, 11);
}

TEST(MiniDawClipEdit, PinIncomingStartKeepsTheEnd) {
    // The end stays fixed, so duration absorbs the move, and the offset follows the start but not
    // below 0. Target 6 lies past the end at 5, so the start stops at 4.95 to leave 0.05 s. A
    // looping clip keeps its offset, a target of -3 becomes 0, and a move of 0.0004 s is ignored.
    const struct {
        double start, end, offset;
        bool loop;
        double target;
        double expStart, expOffset, expDuration;
    } cases[] = {
        {5, 10, 0.3, false, 4, 4, 0, 6},       {3, 5, 0, false, 4, 4, 1, 1},
        {3, 5, 0, false, 6, 4.95, 1.95, 0.05}, {5, 10, 2, false, 4, 4, 1, 6},
        {5, 10, 2, true, 4, 4, 2, 6},          {5, 10, 0, false, -3, 0, 0, 10},
        {5, 10, 1, false, 5.0004, 5, 1, 5},    {5, 10, 1, false, std::nan(""), 5, 1, 5},
    };
    for (const auto& c : cases) {
        auto clip = clipAt(c.start, c.end, c.offset);
        clip.loop = c.loop;
        Edit::pinIncomingStart(clip, c.target, 100);
        const std::string what = std::to_string(c.start) + " -> " + std::to_string(c.target);
        EXPECT_DOUBLE_EQ(clip.timelineStart, c.expStart) << what;
        EXPECT_NEAR(clip.sourceOffset, c.expOffset, 1e-12) << what;
        EXPECT_NEAR(clip.duration, c.expDuration, 1e-12) << what;
    }
}

TEST(MiniDawEditSelection, EqualityComparesScopeAndEnds) {
    const Uuid id = Uuid::random();
    const MiniDawEditSelection a{MiniDawEditSelection::Clip{1, id}, 3, 2};
    EXPECT_EQ(a, (MiniDawEditSelection{MiniDawEditSelection::Clip{1, id}, 3, 2}));
    EXPECT_NE(a, (MiniDawEditSelection{MiniDawEditSelection::Clip{2, id}, 3, 2}));
    EXPECT_NE(a, (MiniDawEditSelection{MiniDawEditSelection::Channel{1}, 3, 2}));
    // Equality looks at the ends as stored, so a backwards selection differs from its forward twin
    // even though lo and hi agree.
    EXPECT_NE(a, (MiniDawEditSelection{MiniDawEditSelection::Clip{1, id}, 2, 3}));
    EXPECT_EQ(a.lo(), 2);
    EXPECT_EQ(a.hi(), 3);
    EXPECT_EQ(MiniDawEditSelection{}, (MiniDawEditSelection{MiniDawEditSelection::AllTracks{}, 0, 0}));
}
