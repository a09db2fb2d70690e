/*
 * Runs the clip operations of the editor on a real store and checks three things after each: the
 * clips, the status text and the undo history. Every operation gets the editor state and mostly a
 * track index and a clip id, changes the session held there, and leaves its undo step to the event
 * loop. The rig's clock is moved by hand, so a test decides whether two edits fall into one step.
 * Steps are counted through Editor::steps(), which first lets the waiting registrations run.
 */
#include "audio_editor/MiniDawClipOps.h"

#include "store/document/ShowDocument.h"
#include "support/AudioEditorRig.h"
#include "support/MiniDawClips.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace qv::audioeditor {
namespace {

using test::StoreRig;

// An editor state whose session has the given clips on the track at index 1, the one the tests
// edit. Tests keep clip ids rather than references, since an operation may change the list of
// clips.
struct Editor {
    explicit Editor(std::vector<MiniDawClip> channel1) {
        AppStore& store = rig.start();
        MiniDawSession session = MiniDawSession::blank("Mix");
        session.tracks[1].clips = std::move(channel1);
        state = test::makeEditorState(store, session);
    }
    const MiniDawClip& at(std::size_t i) const { return state->session().tracks[1].clips[i]; }
    // Counting also has an effect: it runs the pending registrations, so a call between two edits
    // registers the first before the second is made.
    int steps() {
        QCoreApplication::processEvents(); // the deferred registrations
        return rig.store->document().undoDepth();
    }
    std::string lastStep() { return rig.store->document().undoMenuTitle(); }

    // Declared before `state`, so it is destroyed after it: the state is built over the store that
    // the rig started.
    StoreRig rig;
    std::unique_ptr<MiniDawEditorState> state;
};

TEST(MiniDawClipOpsTest, UpdatesCapFadesAndCoalescePerClip) {
    Editor e({qv::test::namedClip("a", 0, 4), qv::test::namedClip("b", 5, 4, 2, 2)});
    const Uuid a = e.at(0).id, b = e.at(1).id;
    updateClip(*e.state, 1, a, [](MiniDawClip& c) { c.fadeIn = 5; });
    // A fade may take 49 % of its clip, 0.49 × 4 = 1.96, so a fade-in and a fade-out at their
    // limits still do not meet.
    EXPECT_DOUBLE_EQ(e.at(0).fadeIn, 1.96);
    // Shortening a clip caps the fades it already has: 2 s becomes 0.49 × 3 = 1.47 on both sides.
    updateClip(*e.state, 1, b, [](MiniDawClip& c) { c.duration = 3; });
    EXPECT_DOUBLE_EQ(e.at(1).fadeIn, 1.47);
    EXPECT_DOUBLE_EQ(e.at(1).fadeOut, 1.47);
    // No time passed between the two edits, yet they stay two steps because they are on different
    // clips.
    EXPECT_EQ(e.steps(), 2);

    // Two trims of one clip 0.3 s apart are one step; 1 s apart, two.
    e.rig.advance(1);
    updateClip(*e.state, 1, a, [](MiniDawClip& c) { c.duration = 3.5; });
    e.steps();
    e.rig.advance(0.3);
    updateClip(*e.state, 1, a, [](MiniDawClip& c) { c.duration = 3; });
    EXPECT_EQ(e.steps(), 3);
    e.rig.advance(1);
    updateClip(*e.state, 1, a, [](MiniDawClip& c) { c.duration = 2.5; });
    EXPECT_EQ(e.steps(), 4);
    EXPECT_EQ(e.lastStep(), "Undo Audio Editor · clip");

    // Nothing changed, or nothing found: no step.
    updateClip(*e.state, 1, a, [](MiniDawClip&) {});
    updateClip(*e.state, 7, a, [](MiniDawClip& c) { c.duration = 1; });
    updateClip(*e.state, 0, a, [](MiniDawClip& c) { c.duration = 1; });
    EXPECT_EQ(e.steps(), 4);
}

TEST(MiniDawClipOpsTest, RemovalsRecordOneStepOnlyWhenSomethingGoes) {
    Editor e({qv::test::namedClip("a", 0, 2, 1.5, 1.5), qv::test::namedClip("b", 5, 4)});
    const Uuid a = e.at(0).id, b = e.at(1).id;
    // A 2 s clip with its fades capped at 0.98 s.
    updateClip(*e.state, 1, a, [](MiniDawClip&) {});
    e.state->selectedFade = SelectedFade{1, a, MiniDawFadeSide::fadeOut};
    const int before = e.steps();
    removeFade(*e.state, 1, a, MiniDawFadeSide::fadeOut);
    EXPECT_DOUBLE_EQ(e.at(0).fadeOut, 0);
    EXPECT_DOUBLE_EQ(e.at(0).fadeIn, 0.98);
    EXPECT_EQ(e.state->statusLocal, "Fade out removed");
    EXPECT_FALSE(e.state->selectedFade.has_value());
    EXPECT_EQ(e.steps(), before + 1);
    EXPECT_EQ(e.lastStep(), "Undo Audio Editor · remove fade out");
    removeFade(*e.state, 1, a, MiniDawFadeSide::fadeOut);
    EXPECT_EQ(e.steps(), before + 1) << "the fade was gone already";

    // A selected id that no clip has: the removal clears the selection but records nothing and
    // leaves both clips in place.
    e.state->selectedClipId = Uuid::random();
    const Uuid stray = *e.state->selectedClipId;
    removeClip(*e.state, 1, stray);
    EXPECT_EQ(e.steps(), before + 1);
    EXPECT_FALSE(e.state->selectedClipId.has_value());
    EXPECT_EQ(e.state->session().tracks[1].clips.size(), 2u);

    e.state->selectedClipId = b;
    removeClip(*e.state, 1, b);
    EXPECT_EQ(e.state->session().tracks[1].clips.size(), 1u);
    EXPECT_FALSE(e.state->selectedClipId.has_value());
    EXPECT_EQ(e.steps(), before + 2);
    EXPECT_EQ(e.lastStep(), "Undo Audio Editor · delete clip");
    ASSERT_TRUE(e.rig.store->document().undo());
}

TEST(MiniDawClipOpsTest, TrackForMoveAndFadePromptShape) {
    struct Case {
        std::vector<double> heights;
        int from;
        double deltaY;
        int expected;
    };
    // With rows 120 high, 62 down stays in the row and 70 reaches the next. Without heights a
    // default row is used, and far moves stop at the first or last of the 4 tracks. A start index
    // outside them, 7 or -1, gives 0 whatever the distance.
    for (const Case& c : {Case{{120, 120, 120, 120}, 0, 70, 1}, Case{{120, 120, 120, 120}, 0, 62, 0},
                          Case{{}, 0, 104, 1}, Case{{}, 3, -1000, 0}, Case{{}, 0, 5000, 3}, Case{{}, 7, 0, 0},
                          Case{{}, -1, 300, 0}}) {
        EXPECT_EQ(trackIndexForMove(c.heights, 4, c.from, c.deltaY), c.expected)
            << c.from << " by " << c.deltaY;
    }

    Editor e({qv::test::namedClip("a", 0, 4)});
    updateClip(*e.state, 1, e.at(0).id, [](MiniDawClip& c) { c.fadeShape = MiniDawFadeShape::sCurve; });
    openFadePrompt(*e.state);
    EXPECT_EQ(e.state->fadePromptShape, MiniDawFadeShape::linear) << "nothing selected";
    EXPECT_TRUE(e.state->showFadePrompt);
    // The prompt takes over the shape of the selected clip, which is found by its track and its
    // id.
    e.state->selectedTrackId = e.state->session().tracks[1].id;
    e.state->selectedClipId = e.at(0).id;
    openFadePrompt(*e.state);
    EXPECT_EQ(e.state->fadePromptShape, MiniDawFadeShape::sCurve);
}

TEST(MiniDawClipOpsTest, CrossfadesResizeAndComeFromARange) {
    // Intro runs from 0 to 4 and Verse from 3 to 7. Their 1 s overlap equals the fade-out and the
    // fade-in, which is what links them.
    Editor e({qv::test::namedClip("Intro", 0, 4, 0, 1), qv::test::namedClip("Verse", 3, 4, 1, 0)});
    const Uuid verse = e.at(1).id;
    ASSERT_TRUE(crossfadeRole(*e.state, verse, 1).has_value());

    // Resize steps in one gesture are one step; the status says what was applied.
    resizeLinkedCrossfade(*e.state, 1, verse, 2, MiniDawClipEdit::CrossfadeEdge::end);
    EXPECT_EQ(e.state->statusLocal, "Crossfade 2.00s · linked A|B");
    e.rig.advance(0.1);
    // A length of 0 is raised to 0.02 s, and both fades follow. Only 0.1 s after the first resize,
    // it joins that step.
    resizeLinkedCrossfade(*e.state, 1, verse, 0, MiniDawClipEdit::CrossfadeEdge::start);
    EXPECT_EQ(e.state->statusLocal, "Crossfade 0.02s · linked A|B");
    EXPECT_DOUBLE_EQ(e.at(0).fadeOut, 0.02);
    EXPECT_DOUBLE_EQ(e.at(1).fadeIn, 0.02);
    EXPECT_EQ(e.steps(), 1);
    EXPECT_EQ(e.lastStep(), "Undo Audio Editor · crossfade length");
    // At 20 ms the clips no longer link: nothing to resize.
    resizeLinkedCrossfade(*e.state, 1, verse, 1, MiniDawClipEdit::CrossfadeEdge::end);
    EXPECT_EQ(e.steps(), 1);
    ASSERT_TRUE(e.rig.store->document().undo());
}

TEST(MiniDawClipOpsTest, ACrossfadeFromARangeJoinsTheClipsUnderIt) {
    Editor e({qv::test::namedClip("Intro", 0, 4, 0, 1), qv::test::namedClip("Verse", 3, 4, 1, 0)});
    const Uuid verse = e.at(1).id;
    // A selection under 15 ms, or one where nothing overlaps, builds nothing.
    EXPECT_FALSE(applyCrossfadeFromRange(*e.state, 3.5, 3.51));
    EXPECT_FALSE(applyCrossfadeFromRange(*e.state, 40, 44));
    EXPECT_EQ(e.steps(), 0);

    e.state->fadePromptShape = MiniDawFadeShape::equalPower;
    // The range lies inside the overlap from 3 to 4, so the crossfade is 3.8 - 3.2 = 0.6 s long.
    // The prompt's shape is used, and the later clip ends up selected with its track.
    ASSERT_TRUE(applyCrossfadeFromRange(*e.state, 3.2, 3.8));
    EXPECT_EQ(e.state->selectedClipId, verse);
    EXPECT_EQ(e.state->selectedTrackId, e.state->session().tracks[1].id);
    EXPECT_EQ(e.state->statusLocal, "Crossfade 0.60s · selection · “Intro” → “Verse” · Equal power");
    EXPECT_EQ(e.steps(), 1);
    EXPECT_EQ(e.lastStep(), "Undo Audio Editor · crossfade");
}

} // namespace
} // namespace qv::audioeditor
