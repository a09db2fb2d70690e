// Document history: coalescing by key and time, the 50-step cap, undo and redo through the store
// (show, session and selection come back; status, dirty mark and menu titles follow), jumps, the rows
// of the history panel.
#include <gtest/gtest.h>

#include "store/document/ShowDocument.h"
#include "store/history/DocumentHistory.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "support/StoreRig.h"

using namespace qv;

namespace {

// The show and the session are empty but never null, so a history that looks into a snapshot finds
// real objects. Only the label tells one snapshot from another.
ShowSnapshot snap(const std::string& label) {
    ShowSnapshot s;
    s.show = std::make_shared<const ShowSet>();
    s.miniDawSession = std::make_shared<const MiniDawSession>();
    s.label = label;
    return s;
}

struct Registration {
    std::optional<std::string> key;
    double at;
};

// Replays the registrations on a fresh history and returns the number of undo steps. Time comes
// from each entry and not from a clock, so the gaps are exact.
int stepsAfter(const std::vector<Registration>& regs) {
    DocumentHistory h;
    for (const auto& r : regs)
        h.registerChange([&] { return snap("x"); }, r.key, r.at);
    return h.undoDepth();
}

} // namespace

// The window runs from the latest registration, not from the first: five edits 0.6 s apart span
// 2.4 s and still make one step. A gap of exactly 0.65 s already starts a new one. An edit without
// a key never merges and also breaks a run, so the "k" after it counts again, giving 3.
TEST(DocumentHistory, CoalescesOnlyTheSameKeyInsideTheWindow) {
    struct Case {
        const char* what;
        std::vector<Registration> regs;
        int steps;
    } cases[] = {
        {"same key 0.3 s apart", {{"k", 0}, {"k", 0.3}}, 1},
        {"same key 0.65 s apart", {{"k", 0}, {"k", 0.65}}, 2},
        {"a long run, each within the window", {{"k", 0}, {"k", 0.6}, {"k", 1.2}, {"k", 1.8}, {"k", 2.4}}, 1},
        {"other key", {{"k", 0}, {"j", 0.1}}, 2},
        {"no key after a key", {{"k", 0}, {std::nullopt, 0.1}, {"k", 0.2}}, 3},
        {"no keys", {{std::nullopt, 0}, {std::nullopt, 0.1}}, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stepsAfter(c.regs), c.steps) << c.what;
}

TEST(DocumentHistory, KeepsTheNewestFiftyAndACoalescedRunKeepsItsFirstLabel) {
    DocumentHistory h;
    // Keyless edits never merge, so 51 registrations make 51 steps. The cap drops the oldest,
    // "step 0", which leaves 50 with "step 1" in front.
    for (int i = 0; i < 51; ++i)
        h.registerChange([&] { return snap("step " + std::to_string(i)); }, std::nullopt, i);
    EXPECT_EQ(h.undoDepth(), 50);
    EXPECT_EQ(h.undoStack().front().label, "step 1");
    h.reset();
    // The second registration falls inside the window and adds no snapshot, so its label is
    // dropped. The menu goes on naming the edit that began the run.
    h.registerChange([] { return snap("Rename"); }, "rename-1", 0);
    h.registerChange([] { return snap("Rename again"); }, "rename-1", 0.2);
    EXPECT_EQ(h.undoMenuTitle(), "Undo Rename");
    // Right after a reset the stack is empty, so even the same key takes a new snapshot.
    h.reset();
    h.registerChange([] { return snap("First"); }, "rename-1", 0.3);
    EXPECT_EQ(h.undoDepth(), 1);
}

// Three steps followed by one undo give four rows: A and B in the past, the present, then C in the
// future. The timeline index runs on through all three kinds, so the present sits at 2, the number
// of steps that can still be undone.
TEST(DocumentHistory, RowsRunPastPresentFuture) {
    DocumentHistory h;
    EXPECT_EQ(h.items().front().label, "Current state · no edits yet");
    for (const char* l : {"A", "B", "C"})
        h.registerChange([&] { return snap(l); }, std::nullopt, 0);
    // The history does not know the current state, so undo asks the caller for a snapshot of it
    // under the given label. That snapshot is what a later redo returns to, and it supplies the
    // "C" row.
    h.undo([](const std::string& l) { return snap(l); });
    const auto rows = h.items();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].kind, UndoHistoryItem::Kind::past);
    EXPECT_EQ(rows[1].label, "B");
    EXPECT_EQ(rows[2].kind, UndoHistoryItem::Kind::present);
    EXPECT_EQ(rows[2].label, "Current state");
    EXPECT_EQ(rows[2].timelineIndex, 2);
    EXPECT_EQ(rows[3].kind, UndoHistoryItem::Kind::future);
    EXPECT_EQ(rows[3].label, "C");
    EXPECT_EQ(rows[3].timelineIndex, 3);
    std::set<std::string> ids;
    for (const auto& r : rows)
        ids.insert(r.id);
    // A set drops duplicates, so equal sizes mean that no two rows share an id.
    EXPECT_EQ(ids.size(), rows.size());
}

class StoreHistory : public ::testing::Test {
protected:
    // The short advance lets work deferred by the start run first, so it cannot mix with the edits
    // a test makes.
    void SetUp() override {
        rig.start();
        rig.advance(0.2);
    }
    AppStore& store() { return *rig.store; }
    // The order matters: registerUndo has to take its snapshot while the old name is still in
    // place, or undo would bring back the new one. The change is announced only after the edit is
    // done.
    void rename(const std::string& name, std::optional<std::string> key = std::nullopt) {
        store().document().registerUndo("Rename show", std::move(key));
        store().document().editShow([&](ShowSet& s) { s.name = name; });
        store().document().markShowChanged();
    }
    test::StoreRig rig;
};

TEST_F(StoreHistory, StartsEmptyAndUndoRedoRestoreTheShowAndSelection) {
    EXPECT_FALSE(store().document().canUndo());
    EXPECT_FALSE(store().document().canRedo());
    const std::string original = store().document().show().name;
    store().document().setIsDirty(false);

    const Uuid pad = Uuid::random();
    // The pad is selected when the step is recorded and deselected afterwards, so finding it
    // selected after the undo means the step brought it back. The id is random and belongs to no
    // pad made here; the selection is restored all the same.
    store().playback().setSelectedButtonId(pad);
    rename("Night Game");
    store().playback().setSelectedButtonId(std::nullopt);
    EXPECT_TRUE(store().document().canUndo());
    EXPECT_EQ(store().document().undoMenuTitle(), "Undo Rename show");

    ASSERT_TRUE(store().document().undo());
    EXPECT_EQ(store().document().show().name, original);
    EXPECT_EQ(store().playback().selectedButtonId(), pad);
    EXPECT_EQ(store().shell().statusMessage(), "Undo · Rename show");
    EXPECT_TRUE(store().document().isDirty());
    EXPECT_EQ(store().document().redoMenuTitle(), "Redo Rename show");
    EXPECT_EQ(store().document().miniDawSession().tracks.size(), 4u);

    ASSERT_TRUE(store().document().redo());
    EXPECT_EQ(store().document().show().name, "Night Game");
    EXPECT_EQ(store().shell().statusMessage(), "Redo · Rename show");
    EXPECT_FALSE(store().document().canRedo());
}

TEST_F(StoreHistory, AStepWhoseShowHoldsItsSessionPutsBackThatVeryShow) {
    ShowDocument& doc = store().document();
    MiniDawSession session = doc.miniDawSession();
    session.ensureFourTracks();
    // The session goes into the show before the step is recorded. The step's show then already
    // carries it, and undo can hand back that same object instead of building a copy with the
    // session added.
    doc.editShow([&](ShowSet& s) { s.miniDawSession = session; });
    const Uuid pad = Uuid::random();
    store().playback().setSelectedButtonId(pad);
    rename("Night Game");
    store().playback().setSelectedButtonId(std::nullopt);
    // Taken before the undo removes the step from the stack. Holding the pointer also keeps the
    // object alive, so the later comparison cannot match a new show that happens to reuse the
    // address.
    const auto held = doc.history().undoStack().back().show;
    int shows = 0, selections = 0;
    // Connected after the setup edits, so the counters see only what the undo announces: one
    // signal for the show and one for the selection.
    QObject::connect(&doc, &ShowDocument::showChanged, [&] { ++shows; });
    QObject::connect(&store().playback(), &Playback::selectedButtonIdChanged, [&] { ++selections; });

    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.sharedShow(), held); // shared as the step held it, not a copy
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(store().playback().selectedButtonId(), pad);
    EXPECT_EQ(selections, 1);
}

TEST_F(StoreHistory, UndoOnAnEmptyHistoryChangesNothingButTheStatus) {
    store().document().setIsDirty(false);
    EXPECT_FALSE(store().document().undo());
    EXPECT_EQ(store().shell().statusMessage(), "Nothing to undo");
    EXPECT_FALSE(store().document().isDirty());
    EXPECT_FALSE(store().document().redo());
    EXPECT_EQ(store().shell().statusMessage(), "Nothing to redo");
    EXPECT_EQ(store().document().undoMenuTitle(), "Undo");
}

// The edits at 0, 0.3 and 0.6 s each fall within 0.65 s of the one before and share a step. The
// 0.7 s pause then exceeds the window, and "ABCD" opens a second.
TEST_F(StoreHistory, KeyedEditsWithinTheWindowAreOneStepOnTheStoreClock) {
    rename("A", "rename");
    rig.advance(0.3);
    rename("AB", "rename");
    rig.advance(0.3);
    rename("ABC", "rename");
    EXPECT_EQ(store().document().undoDepth(), 1);
    rig.advance(0.7);
    rename("ABCD", "rename");
    EXPECT_EQ(store().document().undoDepth(), 2);
    // After an undo the same key always takes a new snapshot and empties the redo stack.
    store().document().undo();
    rename("X", "rename");
    // The undo took the depth from 2 to 1 and the new snapshot brings it back to 2. The clock has
    // not moved since "ABCD", so key and time alone would have merged this edit.
    EXPECT_EQ(store().document().undoDepth(), 2);
    EXPECT_FALSE(store().document().canRedo());
}

// A jump to a past row lands after that row's change, so index 0 from a depth of 3 takes two undos
// and leaves one step. The present is then row 1, which makes index 2 a single redo. Valid indices
// run from 0 to 3 here; anything else returns false.
TEST_F(StoreHistory, JumpsMoveThroughTheTimeline) {
    for (const char* n : {"one", "two", "three"})
        rename(n);
    ASSERT_EQ(store().document().undoDepth(), 3);
    EXPECT_TRUE(store().document().jumpToHistoryIndex(3)); // the present
    EXPECT_EQ(store().document().show().name, "three");
    EXPECT_TRUE(store().document().jumpToHistoryIndex(0)); // the state after the first change
    EXPECT_EQ(store().document().show().name, "one");
    EXPECT_EQ(store().document().undoDepth(), 1);
    EXPECT_TRUE(store().document().jumpToHistoryIndex(2)); // one redo
    EXPECT_EQ(store().document().show().name, "two");
    EXPECT_FALSE(store().document().jumpToHistoryIndex(5));
    EXPECT_FALSE(store().document().jumpToHistoryIndex(-1));
}

TEST_F(StoreHistory, ThePanelRowsArePublishedOnlyWhileItIsShown) {
    rename("one");
    EXPECT_TRUE(store().document().undoHistoryItems().empty());
    store().shell().setShown(ShellState::Sheet::showUndoHistory, true);
    // Opening the panel is enough to fill the rows, without a further edit: one for the rename and
    // one for the present.
    ASSERT_EQ(store().document().undoHistoryItems().size(), 2u);
    EXPECT_EQ(store().document().undoHistoryItems()[0].label, "Rename show");
}

TEST_F(StoreHistory, TheOpenEditorsEditsRecordTheSessionTheyReplaced) {
    ShowDocument& doc = store().document();
    const auto named = [](const char* name) {
        MiniDawSession s = MiniDawSession::blank(name);
        s.tracks.resize(2); // the step holds four, whatever it was given
        return s;
    };
    // The session in the newest undo step. It is read afresh on each call, so the same check works
    // as steps are added.
    const auto held = [&] { return doc.history().undoStack().back().miniDawSession; };
    doc.setOpenMiniDawSession(named("A"));
    // The step records A, the session being replaced, while B becomes the open one. The plain set
    // before it made no step, which is why the depth is 1.
    doc.editOpenMiniDawSession(named("B"), "Audio Editor · rename", "mix-name");
    ASSERT_EQ(doc.undoDepth(), 1);
    EXPECT_EQ(held()->name, "A");
    EXPECT_EQ(held()->tracks.size(), 4u);
    EXPECT_EQ(doc.openMiniDawSession().name, "B");
    rig.advance(0.3);
    doc.editOpenMiniDawSession(named("C"), "Audio Editor · rename", "mix-name");
    EXPECT_EQ(doc.undoDepth(), 1) << "same key within 0.65 s";

    // On the next turn: the step holds the session this edit replaced, not a write made in between.
    rig.advance(1);
    // The open session changes at once, but the step is added only when the event loop next turns.
    // Until settle runs the depth stays at 1, although the replaced session, C, is already fixed
    // as the one to keep.
    doc.editOpenMiniDawSession(named("D"), "Audio Editor · clip", "clip", UndoAt::nextTurn);
    EXPECT_EQ(doc.openMiniDawSession().name, "D");
    doc.setOpenMiniDawSession(named("E"));
    EXPECT_EQ(doc.undoDepth(), 1);
    rig.settle();
    ASSERT_EQ(doc.undoDepth(), 2);
    EXPECT_EQ(held()->name, "C");
    EXPECT_EQ(doc.undoMenuTitle(), "Undo Audio Editor · clip");

    // Records the present session, E, without replacing it; the caller makes the change
    // afterwards. The undo therefore has E to return to.
    doc.beginOpenMiniDawEdit("Audio Editor · paste");
    ASSERT_EQ(doc.undoDepth(), 3);
    EXPECT_EQ(held()->name, "E");
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.miniDawSession().name, "E");
}
