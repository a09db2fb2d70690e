// Every show edit is one undo step under its label, marks the show and reaches the working draft; undo
// puts the show back. One table over the editing operations.
#include <gtest/gtest.h>

#include "EditingRig.h"
#include "platform/core/DetachedPool.h"
#include "platform/core/ShareWork.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ShowFiles.h"
#include "store/media/MediaOps.h"
#include "store/persistence/ProjectDraft.h"
#include "support/EventLoop.h"

using namespace qv;

namespace {

// One row of the table: `run` makes the edit, and `label` is the text its undo step must carry,
// without the "Undo " that the check puts in front.
struct Edit {
    std::string label;
    std::function<void(test::EditingRig&)> run;
    // Runs before the `before` snapshot, so that Clear pad has something to clear. Steps are
    // counted from the start of the rig, so whatever happens here must leave no undo step of its
    // own.
    std::function<void(test::EditingRig&)> prepare = {};
};

} // namespace

TEST(EditsReachTheDraft, EachEditIsOneUndoStepAndLandsInTheWorkingDraft) {
    const std::vector<Edit> edits{
        {"Edit pad",
         [](test::EditingRig& r) {
             auto b = r.pad(0);
             b.title = "X";
             r.store->editing().updateButton(b, true);
         }},
        {"Edit pad", [](test::EditingRig& r) { r.store->editing().toggleButtonLoop(r.padId(1)); }},
        {"Edit pad", [](test::EditingRig& r) { r.store->editing().toggleButtonStackSecondPress(r.padId(1)); }},
        {"Edit pad",
         [](test::EditingRig& r) { r.store->editing().renameButton(r.padId(2), "  Horn ", std::nullopt, true); }},
        {"Paste pad",
         [](test::EditingRig& r) {
             // `b` is a copy of pad 3 that goes onto the clipboard only. Filling the clipboard
             // must not record a step, or the count below would be 2.
             auto b = r.pad(3);
             b.title = "Copied";
             r.store->editing().setClipboard(b);
             r.store->editing().pasteButton(r.padId(4));
         }},
        {"Clear pad", [](test::EditingRig& r) { r.store->editing().clearButton(r.padId(5)); },
         [](test::EditingRig& r) { r.put(5, [](SoundButton& b) { b.title = "Gone"; }); }},
        {"Add board E", [](test::EditingRig& r) { r.store->editing().addGroup(); }},
        {"Add page", [](test::EditingRig& r) { r.store->editing().addPage(); }},
        {"Rename page", [](test::EditingRig& r) { r.store->editing().renamePage(0, "Intro"); }},
        {"Toggle playlist", [](test::EditingRig& r) { r.store->editing().togglePagePlaylist(0); }},
        {"Board grid 4×3", [](test::EditingRig& r) { r.store->editing().setBoardGrid(4, 3, false); }},
        {"Placeholder", [](test::EditingRig& r) { r.store->media().makePlaceholder(r.padId(0), "SECTION"); }},
        {"Relink pad",
         [](test::EditingRig& r) { r.store->media().relinkButton(r.padId(0), (r.folder / "moved.wav").string()); }},
        {"Assign audio",
         [](test::EditingRig& r) {
             r.store->media().assignFile(r.padId(6), r.wav("in/Assign.wav", 0.2), false);
             // assignFile returns before the pad has its file; without this wait the step might
             // not exist when the steps are counted.
             r.store->media().waitForLibraryCopy();
         }},
        {"Theme · Night", [](test::EditingRig& r) { r.store->editing().applyTheme("night", "Night"); }},
        {"Mini DAW → Board",
         [](test::EditingRig& r) {
             r.store->editing().importRenderedAudioToBoard(r.wav("in/Mix.wav", 0.2), "", "Mini DAW");
         }},
        {"Add from library",
         [](test::EditingRig& r) {
             LibraryTrack t;
             t.path = r.wav("lib/Walk.wav", 0.2).string();
             t.fileName = "Walk.wav";
             t.title = "Walk";
             r.store->media().assignLibraryTrackToNextEmpty(t);
         }},
        {"Import files",
         [](test::EditingRig& r) {
             // The answer is queued first because the question comes up while spillAudioFiles
             // runs.
             r.prompter->alertAnswers.push_back("Fill Pads");
             r.store->media().spillAudioFiles({r.wav("sp/a.wav", 0.1), r.wav("sp/b.wav", 0.1)}, r.padId(10), "sp");
             // Two files from pad 10 land on pads 10 and 11, so a path on pad 11 shows that the
             // last one arrived.
             r.until([&] { return !r.store->media().importProgress().active && r.pad(11).filePath.has_value(); });
         }},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.label);
        // A fresh rig for each row starts the undo history at zero and keeps one edit from hiding
        // what another changed.
        test::EditingRig rig;
        auto& store = rig.startBlank();
        if (edit.prepare) edit.prepare(rig);
        const ShowSet before = store.document().show();
        edit.run(rig);
        // The stereo check of an assigned file and a library track's length, both measured off the main thread.
        detachedPool().waitForDone(10000);
        // Background work has to end before settle, so that its results reach the show before the
        // steps are counted. A measurement that recorded its own step would show up as a second
        // one.
        ASSERT_TRUE(test::settleUntil([] { return ShareWork::allThreads() == 0; }));
        rig.settle();
        EXPECT_EQ(rig.undoSteps(), 1);
        EXPECT_EQ(rig.undoLabel(), "Undo " + edit.label);
        EXPECT_TRUE(store.document().isDirty());
        EXPECT_NE(store.document().show(), before);
        // The draft is written only once the debounce has run out, so the clock moves 0.05 s past
        // it; the write itself must then finish before the draft is read back.
        rig.advance(ShowFiles::kDraftDebounce + 0.05);
        rig.waitForWrites();
        const auto draft = test::draftShow();
        ASSERT_TRUE(draft);
        EXPECT_EQ(*draft, store.document().show());
        // A single undo has to be enough, which is what makes the edit one step for the user.
        ASSERT_TRUE(store.document().undo());
        auto undone = store.document().show();
        undone.options = before.options; // the draft flush keeps the options in step; not an edit
        // Boards, pages and pads live in `groups`, while the Theme row changes `themeId`;
        // comparing both covers either kind of edit.
        EXPECT_EQ(undone.groups, before.groups);
        EXPECT_EQ(undone.themeId, before.themeId);
    }
}
