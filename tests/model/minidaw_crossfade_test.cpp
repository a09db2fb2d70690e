/*
 * Checks how overlapping clips on one channel become crossfades and how these follow later edits.
 * Clips with a start, a length and two fades are put on a channel and handed to detection, and the
 * links it returns are the input for role lookups. Resizing and sliding change the clips in place,
 * so those tests read the fades and edges back from the same objects. Times are in seconds.
 */
#include "model/audio_editor/MiniDawCrossfade.h"
#include "support/MiniDawClips.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qv;
using Edge = MiniDawClipEdit::CrossfadeEdge;

namespace {

// Passed as a source length, it lets a clip grow without meeting the end of its file.
constexpr double kNoLength = std::numeric_limits<double>::infinity();

// The clips go on index 1 of four channels, so links must report track 1 and lookups on track 0 or
// 9 must find nothing.
std::vector<MiniDawTrack> oneChannel(std::vector<MiniDawClip> clips) {
    std::vector<MiniDawTrack> tracks(4);
    tracks[1].clips = std::move(clips);
    return tracks;
}

} // namespace

TEST(MiniDawCrossfadeTest, LinksNeedMoreThanTwentyMillisecondsOfOverlapAndFades) {
    struct Case {
        double overlap, fades;
        bool linked;
    };
    // Overlap and fades must both exceed 0.02 s; exactly 0.02 is too short. A 1 s overlap with 0.5
    // s fades gives no link either, although both pass that minimum.
    for (const Case c : {Case{0.02, 0.02, false}, Case{0.021, 0.021, true}, Case{0.5, 0.02, false},
                         Case{0.015, 0.5, false}, Case{1.0, 1.0, true}, Case{1.0, 0.5, false}}) {
        const MiniDawClip a = qv::test::namedClip("a", 0, 4, 0, c.fades);
        const MiniDawClip b = qv::test::namedClip("b", 4 - c.overlap, 4, c.fades, 0);
        // The later clip is passed first, so the roles must come from timeline positions and not
        // from vector order.
        const auto links = MiniDawCrossfade::detect(oneChannel({b, a}));
        ASSERT_EQ(links.size(), c.linked ? 1u : 0u) << c.overlap << " / " << c.fades;
        if (c.linked) {
            EXPECT_EQ(links[0].outClipId, a.id);
            EXPECT_EQ(links[0].inClipId, b.id);
            EXPECT_EQ(links[0].outTrack, 1);
            EXPECT_NEAR(links[0].overlapStart, 4 - c.overlap, 1e-12);
            EXPECT_NEAR(links[0].overlapEnd, 4, 1e-12);
        }
    }
}

TEST(MiniDawCrossfadeTest, RolesAndCarriedLengthsFollowDetectionOrder) {
    // A long clip under two later ones links twice; the middle of a chain is incoming first.
    const MiniDawClip longOne = qv::test::namedClip("long", 0, 10, 0, 6);
    // The long clip spans 0 to 10 s, this one 5 to 7 and the next 8 to 12. The two later clips do
    // not touch each other, so exactly two links remain, both with the long clip as outgoing.
    const MiniDawClip early = qv::test::namedClip("early", 5, 2, 1, 0);
    const MiniDawClip late = qv::test::namedClip("late", 8, 4, 1.5, 0);
    const auto links = MiniDawCrossfade::detect(oneChannel({longOne, early, late}));
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].outClipId, longOne.id);
    EXPECT_EQ(links[1].outClipId, longOne.id);

    const MiniDawClip a = qv::test::namedClip("a", 0, 4, 0, 1);
    // Spans 3 to 7 s, overlapping a at 3 to 4 and c at 6 to 7. It is therefore incoming in one
    // link and outgoing in the other, and the lookup reports the first.
    const MiniDawClip b = qv::test::namedClip("b", 3, 4, 1, 1);
    const MiniDawClip c = qv::test::namedClip("c", 6, 4, 1, 0);
    const auto tracks = oneChannel({a, b, c});
    const auto chain = MiniDawCrossfade::detect(tracks);
    ASSERT_EQ(chain.size(), 2u);
    const auto role = MiniDawCrossfade::role(chain, b.id, 1);
    ASSERT_TRUE(role.has_value());
    EXPECT_FALSE(role->isOutgoing);
    EXPECT_TRUE(MiniDawCrossfade::role(chain, a.id, 1)->isOutgoing);
    EXPECT_FALSE(MiniDawCrossfade::role(chain, a.id, 0).has_value()) << "another channel";

    EXPECT_DOUBLE_EQ(*MiniDawCrossfade::intendedLength(tracks, b.id, 1), 1.0);
    // Neither clip overlaps anything, so the length comes from a clip's own fades: x yields its
    // 0.5 s fade-in, while y, with fades of 0.01 and 0.02 s, has none above the floor and yields
    // no value.
    const auto lone = oneChannel({qv::test::namedClip("x", 0, 4, 0.5, 0.01), qv::test::namedClip("y", 10, 4, 0.01, 0.02)});
    EXPECT_DOUBLE_EQ(*MiniDawCrossfade::intendedLength(lone, lone[1].clips[0].id, 1), 0.5);
    EXPECT_FALSE(MiniDawCrossfade::intendedLength(lone, lone[1].clips[1].id, 1).has_value());
    EXPECT_FALSE(MiniDawCrossfade::intendedLength(lone, lone[1].clips[0].id, 9).has_value());
}

TEST(MiniDawCrossfadeTest, ResizeFitsTheFadesToTheClipsAndTheirSources) {
    {
        // Dragged to nothing: both facing fades at the 20 ms floor.
        MiniDawClip out = qv::test::namedClip("a", 0, 4, 0, 1), in = qv::test::namedClip("b", 3, 4, 1, 0);
        // The third argument is the wanted crossfade length; the last two cap the outgoing and the
        // incoming clip by their sources.
        MiniDawCrossfade::resize(out, in, 0, Edge::end, kNoLength, kNoLength);
        EXPECT_DOUBLE_EQ(out.fadeOut, 0.02);
        EXPECT_DOUBLE_EQ(in.fadeIn, 0.02);
    }
    {
        // The right edge to 2 s: the outgoing clip reaches on to 5 s, the incoming one keeps its start.
        MiniDawClip out = qv::test::namedClip("a", 0, 4, 0, 1), in = qv::test::namedClip("b", 3, 4, 1, 0);
        MiniDawCrossfade::resize(out, in, 2, Edge::end, kNoLength, kNoLength);
        EXPECT_DOUBLE_EQ(out.end(), 5);
        EXPECT_DOUBLE_EQ(in.timelineStart, 3);
        EXPECT_DOUBLE_EQ(out.fadeOut, 2);
        EXPECT_DOUBLE_EQ(in.fadeIn, 2);
    }
    {
        // The outgoing file holds only 4.5 s: the crossfade stops at its end.
        MiniDawClip out = qv::test::namedClip("a", 0, 4, 0, 1), in = qv::test::namedClip("b", 3, 4, 1, 0);
        // A 3 s crossfade from 3 s would need the outgoing clip to reach 6 s, but its duration is
        // held at 4.5. The fade still takes the full 3 s requested.
        MiniDawCrossfade::resize(out, in, 3, Edge::end, 4.5, kNoLength);
        EXPECT_DOUBLE_EQ(out.duration, 4.5);
        EXPECT_DOUBLE_EQ(out.fadeOut, 3);
    }
}

TEST(MiniDawCrossfadeTest, ASlideKeepsTheCrossfadeFittedToTheNewOverlap) {
    struct Case {
        double movedStart;
        double expectedFade; // negative: fades untouched
    };
    // The outgoing clip (0…6 s) carries a 1.5 s crossfade into a clip starting at 5 s.
    for (const Case c : {Case{1, 1.5}, Case{0, 1.0}, Case{-20, -1}}) {
        std::vector<MiniDawClip> clips{qv::test::namedClip("m", 0, 6, 0, 1.5), qv::test::namedClip("o", 5, 6, 1.5, 0)};
        const Uuid moved = clips[0].id;
        // Starting at 1 s the clip ends at 7, an overlap of 2 s that holds the whole 1.5 s fade.
        // At 0 s only 1 s overlaps, so both fades shrink to 1. The negative marker puts the clip
        // at 20 s, clear of the other.
        clips[0].timelineStart = c.movedStart < 0 ? 20 : c.movedStart;
        const bool changed = MiniDawCrossfade::maintainAfterSlide(clips, moved, std::nullopt);
        if (c.expectedFade < 0) {
            EXPECT_FALSE(changed);
            EXPECT_DOUBLE_EQ(clips[0].fadeOut, 1.5);
            continue;
        }
        EXPECT_TRUE(changed);
        EXPECT_DOUBLE_EQ(clips[0].fadeOut, c.expectedFade) << c.movedStart;
        EXPECT_DOUBLE_EQ(clips[1].fadeIn, c.expectedFade) << c.movedStart;
    }
}
